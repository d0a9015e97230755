// hoplark_web.js: the page's side of the browser's machine (the functions web_*.cpp call):
// the canvas and its fit, full screen, WebAudio for the samples and tunes, the screen kept
// awake, the page's start screen and failure line, and what the page's tests read.
// Everything runs on the page's one thread: called by the game's code while it runs, or by
// the page's event handlers and promises in between.

mergeInto(LibraryManager.library, {
  $HL: {
    canvas: null,
    ctx2d: null,
    image: null,
    imageAt: 0,
    imageBuffer: null,
    w: 640,
    h: 480,
    scale: 1,
    // Sound: the context is made in the first key press or click, when the browser allows
    // sound to start; until then samples are dropped.
    audio: null,
    master: null,
    fx: null,
    music: null,
    analyser: null,
    soundWanted: true,
    effectsGain: 1,
    samples: {},
    buffers: {},
    tuneNames: {},
    tunes: {},
    tunesFetched: false,
    tune: null,
    tuneSource: null,
    stats: {samplesPlayed: 0, samplesDropped: 0, tunesStarted: 0, tunesMissing: 0},
    // The screen kept awake during a match.
    wakeWanted: false,
    wake: null,
    wakePending: false,
    wakeRequests: 0,
    wakeReleases: 0,
    screen: 1,
    firstFrameAt: -1, // performance.now() of the first picture on the canvas

    // The canvas at the largest whole scale k whose 640k x 480k device pixels fit the game's
    // area, placed on whole device pixels. On every change of the area's size (the window,
    // full screen) and of the device pixel ratio (zoom, another monitor).
    fit: function() {
      const area = HL.canvas.parentElement;
      const dpr = window.devicePixelRatio || 1;
      const aw = Math.floor(area.clientWidth * dpr), ah = Math.floor(area.clientHeight * dpr);
      const k = Math.max(1, Math.min(Math.floor(aw / HL.w), Math.floor(ah / HL.h)));
      HL.scale = k;
      const s = HL.canvas.style;
      s.width = (HL.w * k / dpr) + 'px';
      s.height = (HL.h * k / dpr) + 'px';
      s.left = (Math.max(0, Math.floor((aw - HL.w * k) / 2)) / dpr) + 'px';
      s.top = (Math.max(0, Math.floor((ah - HL.h * k) / 2)) / dpr) + 'px';
    },
    watchRatio: function() {
      const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      const changed = function() {
        q.removeEventListener('change', changed);
        HL.fit();
        HL.watchRatio();
      };
      q.addEventListener('change', changed);
    },

    // The first key press or click, and every one after it: the sound context made or woken
    // (unless the options screen switched the sound off), and the tunes fetched once.
    gesture: function() {
      if (!HL.soundWanted) return;
      if (!HL.audio) {
        const C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        const a = new C();
        HL.audio = a;
        HL.analyser = a.createAnalyser();
        HL.analyser.fftSize = 2048;
        HL.master = a.createGain();
        HL.fx = a.createGain();
        HL.music = a.createGain();
        HL.fx.gain.value = HL.effectsGain;
        HL.music.gain.value = 1;
        HL.fx.connect(HL.master);
        HL.music.connect(HL.master);
        HL.master.connect(HL.analyser);
        HL.analyser.connect(a.destination);
        a.addEventListener('statechange', HL.soundHint);
      }
      if (HL.audio.state !== 'running') HL.audio.resume().then(HL.soundHint, function() {});
      HL.soundHint();
      if (!HL.tunesFetched) {
        HL.tunesFetched = true;
        Object.keys(HL.tuneNames).forEach(HL.fetchTune);
      }
    },
    soundHint: function() {
      const hint = document.getElementById('sound-hint');
      if (hint) hint.hidden = !!HL.audio && HL.audio.state === 'running' || !HL.soundWanted;
    },
    // Tune k from tunes/NAME.ogg. A tune that is missing or cannot be decoded is skipped
    // and the game plays on without it.
    fetchTune: function(k) {
      fetch('tunes/' + HL.tuneNames[k] + '.ogg')
          .then(function(r) {
            if (!r.ok) throw new Error(r.status);
            return r.arrayBuffer();
          })
          .then(function(bytes) {
            return new Promise(function(resolve, reject) {
              HL.audio.decodeAudioData(bytes, resolve, reject);
            });
          })
          .then(function(buffer) {
            HL.tunes[k] = buffer;
            if (HL.tune && HL.tune.k == k) HL.tuneStart();
          })
          .catch(function() { HL.stats.tunesMissing++; });
    },
    buffer: function(k) {
      if (!HL.buffers[k]) {
        const s = HL.samples[k];
        const b = HL.audio.createBuffer(s.channels.length, s.channels[0].length, s.rate);
        s.channels.forEach(function(c, i) { b.getChannelData(i).set(c); });
        HL.buffers[k] = b;
      }
      return HL.buffers[k];
    },
    // Where the tune asked for is, in seconds since it was asked, less its pauses.
    tunePosition: function(t) {
      return t.before + (t.paused ? 0 : (performance.now() - t.since) / 1000);
    },
    // The tune asked for starts (or goes on) where it would be by now, once its audio is
    // there: looping, it comes round again; played once and over already, it is skipped.
    tuneStart: function() {
      const t = HL.tune;
      if (!t || t.paused || HL.tuneSource || !HL.audio || !HL.tunes[t.k]) return;
      const buffer = HL.tunes[t.k];
      let at = HL.tunePosition(t);
      if (t.loop)
        at = at % buffer.duration;
      else if (at >= buffer.duration)
        return;
      const s = HL.audio.createBufferSource();
      s.buffer = buffer;
      s.loop = t.loop;
      s.connect(HL.music);
      s.start(0, at);
      HL.tuneSource = s;
      HL.stats.tunesStarted++;
    },
    tuneHalt: function() {
      if (HL.tuneSource) {
        HL.tuneSource.stop();
        HL.tuneSource.disconnect();
        HL.tuneSource = null;
      }
    },

    // The screen's wake lock follows what the game wants; the browser drops it whenever the
    // page is hidden, so it is asked again when the page shows.
    wakeUpdate: function() {
      if (!navigator.wakeLock) return;
      if (HL.wakeWanted && !HL.wake && !HL.wakePending &&
          document.visibilityState === 'visible') {
        HL.wakePending = true;
        HL.wakeRequests++;
        navigator.wakeLock.request('screen').then(
            function(lock) {
              HL.wakePending = false;
              if (!HL.wakeWanted) {
                HL.wakeReleases++;
                lock.release();
                return;
              }
              HL.wake = lock;
              lock.addEventListener('release', function() {
                if (HL.wake === lock) HL.wake = null;
              });
            },
            function() { HL.wakePending = false; });
      } else if (!HL.wakeWanted && HL.wake) {
        const lock = HL.wake;
        HL.wake = null;
        HL.wakeReleases++;
        lock.release();
      }
    },
  },

  hl_display_start__deps: ['$HL'],
  hl_display_start: function(w, h) {
    HL.w = w;
    HL.h = h;
    HL.canvas = document.getElementById('screen');
    HL.canvas.width = w;
    HL.canvas.height = h;
    HL.ctx2d = HL.canvas.getContext('2d', {alpha: false});
    HL.ctx2d.imageSmoothingEnabled = false;
    if (window.ResizeObserver) new ResizeObserver(HL.fit).observe(HL.canvas.parentElement);
    window.addEventListener('resize', HL.fit);
    document.addEventListener('fullscreenchange', HL.fit);
    HL.watchRatio();
    HL.fit();
  },

  // Once a present: the frame's RGBA pixels, read where they lie in the game's memory.
  hl_display_frame__deps: ['$HL'],
  hl_display_frame: function(rgba) {
    if (HL.imageBuffer !== HEAPU8.buffer || HL.imageAt !== rgba) {
      HL.imageBuffer = HEAPU8.buffer;
      HL.imageAt = rgba;
      HL.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, HL.w * HL.h * 4),
                               HL.w, HL.h);
    }
    HL.ctx2d.putImageData(HL.image, 0, 0);
    if (HL.firstFrameAt < 0) HL.firstFrameAt = performance.now();
  },

  hl_fullscreen_now: function() {
    return document.fullscreenElement ? 1 : 0;
  },

  hl_sound_start__deps: ['$HL'],
  hl_sound_start: function(effectsGain) {
    HL.effectsGain = effectsGain;
    ['keydown', 'pointerdown', 'touchend'].forEach(function(type) {
      window.addEventListener(type, HL.gesture, true);
    });
    HL.soundHint();
  },

  // Archive sample k, handed over once at start-up: unsigned 8- or 16-bit, interleaved
  // when stereo, into floats from -1 to 1.
  hl_sound_sample__deps: ['$HL'],
  hl_sound_sample: function(k, data, length, bits, stereo, freq) {
    const n = stereo ? 2 : 1;
    const channels = [];
    for (let c = 0; c < n; c++) channels.push(new Float32Array(length));
    for (let i = 0; i < length; i++)
      for (let c = 0; c < n; c++) {
        const j = i * n + c;
        channels[c][i] = bits == 16 ? (HEAPU16[(data >> 1) + j] - 32768) / 32768
                                     : (HEAPU8[data + j] - 128) / 128;
      }
    HL.samples[k] = {channels: channels, rate: freq};
  },

  hl_tune_name__deps: ['$HL'],
  hl_tune_name: function(k, name) {
    HL.tuneNames[k] = UTF8ToString(name);
  },

  // A sample, at once, when the sound runs; dropped otherwise (never kept to play late).
  hl_sound_play__deps: ['$HL'],
  hl_sound_play: function(k) {
    if (!HL.audio || HL.audio.state !== 'running' || !HL.soundWanted || !HL.samples[k]) {
      HL.stats.samplesDropped++;
      return 0;
    }
    const s = HL.audio.createBufferSource();
    s.buffer = HL.buffer(k);
    s.connect(HL.fx);
    s.start();
    HL.stats.samplesPlayed++;
    return 1;
  },

  hl_tune_play__deps: ['$HL'],
  hl_tune_play: function(k, loop) {
    HL.tuneHalt();
    HL.tune = {k: k, loop: !!loop, before: 0, since: performance.now(), paused: false};
    HL.tuneStart();
  },

  hl_tune_stop__deps: ['$HL'],
  hl_tune_stop: function() {
    HL.tuneHalt();
    HL.tune = null;
  },

  hl_tune_pause__deps: ['$HL'],
  hl_tune_pause: function(on) {
    const t = HL.tune;
    if (!t || t.paused == !!on) return;
    if (on) {
      t.before = HL.tunePosition(t);
      t.paused = true;
      HL.tuneHalt();
    } else {
      t.paused = false;
      t.since = performance.now();
      HL.tuneStart();
    }
  },

  // The options screen's Sound On/Off: the context suspended or woken. Whether sound is on
  // afterwards (none where the browser has no WebAudio).
  hl_sound_set__deps: ['$HL'],
  hl_sound_set: function(on) {
    HL.soundWanted = !!on;
    if (HL.audio) {
      if (on)
        HL.audio.resume().then(HL.soundHint, function() {});
      else
        HL.audio.suspend().then(HL.soundHint, function() {});
    }
    HL.soundHint();
    return on && (window.AudioContext || window.webkitAudioContext) ? 1 : 0;
  },

  hl_wake_hold__deps: ['$HL'],
  hl_wake_hold: function(on) {
    if (HL.wakeWanted == !!on) return;
    HL.wakeWanted = !!on;
    HL.wakeUpdate();
  },

  // The screen the game shows: the page's start screen over the canvas after Exit.
  hl_page_screen__deps: ['$HL'],
  hl_page_screen: function(screen) {
    HL.screen = screen;
    const start = document.getElementById('start');
    if (start) start.hidden = screen != 0;
  },

  // The random seed: the page's ?seed=N for a game drawn the same every time (the tests),
  // else the time.
  hl_page_seed: function() {
    const s = new URLSearchParams(location.search).get('seed');
    return s !== null && /^[0-9]+$/.test(s) ? Number(s) % 4294967296 : Date.now() % 4294967296;
  },

  hl_page_focused: function() {
    return document.hasFocus() ? 1 : 0;
  },

  hl_page_fail: function(why) {
    const text = UTF8ToString(why);
    if (Module.hoplarkFail)
      Module.hoplarkFail(text);
    else
      document.body.textContent = 'Hoplark could not start: ' + text;
  },

  // What the page's tests read: the game's exported functions, called directly.
  hl_probe_start__deps: ['$HL'],
  hl_probe_start: function() {
    const names = JSON.parse(UTF8ToString(Module['_hoplark_var_names']()));
    const index = {};
    names.forEach(function(n, i) { index[n[0]] = i; });
    document.addEventListener('visibilitychange', HL.wakeUpdate);
    Module['hoplark'] = {
      names: names.map(function(n) { return n[0]; }),
      get: function(name, i) {
        return Module['_hoplark_var'](name in index ? index[name] : -1, i || 0);
      },
      set: function(name, i, value) {
        Module['_hoplark_set'](name in index ? index[name] : -1, i, value);
      },
      poolChanged: function() { Module['_hoplark_pool_changed'](); },
      work: function() {
        const w = {frames: Module['_hoplark_work'](0), sum: Module['_hoplark_work'](1),
                   max: Module['_hoplark_work'](2)};
        Module['_hoplark_work'](3);
        return w;
      },
      firstFrameAt: function() { return HL.firstFrameAt; },
      frames: function() { return Module['_hoplark_frames'](); },
      vtime: function() { return Module['_hoplark_vtime'](); },
      screen: function() { return Module['_hoplark_screen'](); },
      games: function() { return Module['_hoplark_games'](); },
      asked: function(k) { return Module['_hoplark_asked'](k); },
      scale: function() { return HL.scale; },
      audio: function() {
        return {
          state: HL.audio ? HL.audio.state : 'none',
          samplesPlayed: HL.stats.samplesPlayed,
          samplesDropped: HL.stats.samplesDropped,
          tunesStarted: HL.stats.tunesStarted,
          tunesMissing: HL.stats.tunesMissing,
          tunePlaying: HL.tuneSource ? HL.tune.k : -1,
          tunesLoaded: Object.keys(HL.tunes).map(Number),
        };
      },
      analyser: function() { return HL.analyser; },
      wake: function() {
        return {
          wanted: HL.wakeWanted,
          held: !!HL.wake,
          requests: HL.wakeRequests,
          releases: HL.wakeReleases
        };
      },
    };
    if (Module.onHoplark) Module.onHoplark(Module['hoplark']);
  },
});
