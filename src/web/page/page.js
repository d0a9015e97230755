// page.js: starts the game on the page: the program (hoplark.js, hoplark.wasm) and the
// game's archive (hoplark.data) are fetched here, so that a file that fails to load, or a
// browser without WebAssembly, gets one plain line instead of a blank page.
(function () {
  'use strict';
  const message = document.getElementById('message');
  let failed = false;

  function fail(text) {
    if (failed) return;
    failed = true;
    const line = document.createElement('p');
    line.id = 'failure';
    line.textContent = 'Hoplark could not start: ' + text;
    document.getElementById('page').replaceWith(line);
  }

  function load(name) {
    return fetch(name).then(function (r) {
      if (!r.ok) throw new Error(r.status);
      return r.arrayBuffer();
    }).catch(function () {
      throw new Error(name + ' did not load');
    });
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('this browser has no WebAssembly');
    return;
  }
  Promise.all([load('hoplark.wasm'), load('hoplark.data')]).then(function (files) {
    window.Module = {
      wasmBinary: files[0],
      getPreloadedPackage: function () { return files[1]; },
      hoplarkFail: fail,
      onAbort: function (what) { fail('the game stopped (' + what + ')'); },
      onRuntimeInitialized: function () { message.hidden = true; },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
    };
    const script = document.createElement('script');
    script.src = 'hoplark.js';
    script.onerror = function () { fail('hoplark.js did not load'); };
    document.body.appendChild(script);
  }, function (e) { fail(e.message); });
})();
