// helpers.mjs: what the page's tests share: the built page served on 127.0.0.1 only, Debian's
// chromium driven by playwright-core, the game's probe (Module.hoplark, web_probe.cpp) read
// with deadlines, and key events by their code.
import {chromium} from 'playwright-core';
import {after, before} from 'node:test';
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';
import {gzipSync} from 'node:zlib';

export const BUILD = process.env.HOPLARK_WEB_BUILD || new URL('../../build-web/', import.meta.url).pathname;
export const SOURCE = process.env.HOPLARK_SOURCE_DIR || new URL('../../', import.meta.url).pathname;

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.ogg': 'audio/ogg', '.json': 'application/json', '.txt': 'text/plain',
};

// A static server of the build folder on 127.0.0.1 (a free port). With gzip, answers are
// compressed for clients that take it, as a web game site's server would.
export async function serve(root = BUILD, {gzip = false} = {}) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path.includes('..')) return res.writeHead(403).end();
    try {
      let body = await readFile(join(root, path === '/' ? 'index.html' : path));
      const headers = {'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
                       'Cache-Control': 'no-store'};
      if (gzip && /gzip/.test(req.headers['accept-encoding'] || '')) {
        body = gzipSync(body, {level: 9});
        headers['Content-Encoding'] = 'gzip';
      }
      res.writeHead(200, headers).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
}

// The game's page, open, with its first frame drawn. init: a script run before the page's
// own (fakes); routes: [pattern, handler] pairs for page.route. errors collects every
// script error and every console error of the page.
export async function openGame(browser, {query = '', init, routes = [], viewport, dpr, wait = true} = {}) {
  const context = await browser.newContext({
    viewport: viewport || {width: 1280, height: 720},
    deviceScaleFactor: dpr || 1,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(String(e)));
  // A tune that is not there is skipped by design (the game plays on without it).
  page.on('console', m => {
    if (m.type() === 'error' && !/\/tunes\//.test(m.location().url || '')) errors.push(m.text());
  });
  if (init) await page.addInitScript(init);
  for (const [pattern, handler] of routes) await page.route(pattern, handler);
  const cdp = await context.newCDPSession(page);
  await page.goto(server().url + 'index.html' + query);
  const game = {page, context, cdp, errors};
  if (wait) await until(game, () => window.Module && Module.hoplark && Module.hoplark.frames() > 0);
  return game;
}

let shared = null;
// The server the tests of one file share (started by the first openGame).
export function server() {
  if (!shared) throw new Error('call startServer() first');
  return shared;
}
export async function startServer(options) {
  shared = await serve(BUILD, options);
  return shared;
}

// A test file's page server and browser: started before its tests, closed after them.
export function pageAndBrowser() {
  const t = {};
  before(async () => {
    t.server = await startServer();
    t.browser = await launch();
  });
  after(async () => {
    await t.browser.close();
    t.server.close();
  });
  return t;
}

// Waits until fn(arg) is true in the page, polled once an animation frame (or every 20 ms
// where the page gets none); fails after the deadline with what it waited for.
export async function until(game, fn, arg, {timeout = 10000, what} = {}) {
  try {
    await game.page.waitForFunction(fn, arg, {timeout, polling: 20});
  } catch (e) {
    const errors = game.errors.length ? ` (the page's errors: ${game.errors.join('; ')})` : '';
    throw new Error(`gave up waiting for ${what || fn.toString()}: ${e.message.split('\n')[0]}${errors}`);
  }
}

// Game state by name, and the probe's other readings.
export const get = (game, name, i = 0) => game.page.evaluate(([n, k]) => Module.hoplark.get(n, k), [name, i]);
export const probe = (game, what, ...args) =>
  game.page.evaluate(([w, a]) => Module.hoplark[w](...a), [what, args]);

// The screens the probe tells (web.h's web_screen).
export const SCREEN = {START: 0, MENU: 1, PLAY: 2, PAUSED: 3, GAME_OVER: 4};
export async function untilScreen(game, screen, options) {
  await until(game, s => Module.hoplark.screen() === s, screen,
              {what: `screen ${Object.keys(SCREEN).find(k => SCREEN[k] === screen)}`, ...options});
}
export async function untilVar(game, name, test, options) {
  await until(game, ([n, t]) => new Function('v', 'return ' + t)(Module.hoplark.get(n)), [name, test],
              {what: `${name}: ${test}`, ...options});
}

// Key codes the tests use: code -> [key, Windows virtual key code].
const KEYS = {
  ArrowLeft: ['ArrowLeft', 37], ArrowRight: ['ArrowRight', 39], ArrowUp: ['ArrowUp', 38],
  ArrowDown: ['ArrowDown', 40], Enter: ['Enter', 13], Escape: ['Escape', 27],
  KeyA: ['a', 65], KeyD: ['d', 68], KeyW: ['w', 87], KeyP: ['p', 80], KeyQ: ['q', 81],
  KeyX: ['x', 88], Space: [' ', 32],
};
// A key going down or up, by its code (its place); key: what the layout types there.
export async function key(game, code, down, key) {
  const [k, vk] = KEYS[code];
  await game.cdp.send('Input.dispatchKeyEvent', {
    type: down ? 'keyDown' : 'keyUp', code, key: key ?? k, windowsVirtualKeyCode: vk,
    nativeVirtualKeyCode: vk, ...(down && (key ?? k).length === 1 ? {text: key ?? k} : {}),
  });
}
// A tap: down and up at once, between two frames of the game.
export async function tap(game, code, key_) {
  await key(game, code, true, key_);
  await key(game, code, false, key_);
}

// From the main menu on page load: Enter on "1 Player" or, one down, "2 Players".
export async function startMatch(game, players = 1) {
  await untilScreen(game, SCREEN.MENU);
  if (players === 2) {
    await tap(game, 'ArrowDown');
    await untilVar(game, 'menu_wybor', 'v === 2');
  }
  await tap(game, 'Enter');
  await untilScreen(game, SCREEN.PLAY);
}

// The fakes the page's tests install before the page's own script runs:
//  - pads: navigator.getGamepads answers window.__pads (headless Chromium has no pads);
//    __pad(i, {buttons, axes}) plugs in or changes pad i (standard mapping), __unplug(i);
//  - the page hidden and shown: __hide(true/false) (headless Chromium never hides a page);
//  - the screen's wake lock: every request and release counted in __wake.
export const FAKES = () => {
  window.__pads = [];
  navigator.getGamepads = () => window.__pads.slice();
  window.__pad = (i, {buttons = [], axes = [0, 0, 0, 0]} = {}) => {
    window.__pads[i] = {
      id: 'Test pad ' + i, index: i, connected: true, mapping: 'standard',
      timestamp: performance.now(), axes,
      buttons: Array.from({length: 17}, (_, b) => ({
        pressed: buttons.includes(b), touched: buttons.includes(b), value: buttons.includes(b) ? 1 : 0,
      })),
    };
  };
  window.__unplug = i => { window.__pads[i] = null; };
  let hidden = false;
  Object.defineProperty(document, 'hidden', {get: () => hidden});
  Object.defineProperty(document, 'visibilityState', {get: () => (hidden ? 'hidden' : 'visible')});
  window.__hide = h => {
    hidden = h;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  window.__wake = {requests: 0, releases: 0, held: 0};
  Object.defineProperty(navigator, 'wakeLock', {value: {
    request: () => {
      __wake.requests++;
      __wake.held++;
      const listeners = [];
      return Promise.resolve({
        released: false,
        addEventListener: (t, f) => listeners.push(f),
        release() { __wake.releases++; __wake.held--; this.released = true; listeners.forEach(f => f()); return Promise.resolve(); },
      });
    },
  }});
};

// The standard mapping's buttons the tests press.
export const PAD = {SOUTH: 0, EAST: 1, BACK: 8, START: 9, UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15};
// Pad i set to state (nothing held by default), then two frames drawn: the game reads the
// pads once a frame, so every state a test sets is seen.
export async function pad(game, i, state) {
  await game.page.evaluate(([k, s]) => window.__pad(k, s), [i, state || {}]);
  await frames(game, 2);
}
// A tap of pad i's buttons: held over two animation frames (the game reads the pads once a
// frame), then let go for two, all inside the page: quicker than the menus' 200 ms rest, so
// a tap in the menus never repeats.
export async function padTap(game, i, buttons) {
  await game.page.evaluate(async ([k, b]) => {
    const frame = () => new Promise(requestAnimationFrame);
    window.__pad(k, {buttons: b});
    await frame();
    await frame();
    window.__pad(k);
    await frame();
    await frame();
  }, [i, buttons]);
}
export async function frames(game, n) {
  const f = await probe(game, 'frames');
  await until(game, m => Module.hoplark.frames() >= m, f + n, {what: `${n} frames drawn`});
}

// Runs the game until its virtual clock has moved on by at least s seconds.
export async function playFor(game, s, options) {
  const v = await probe(game, 'vtime');
  await until(game, t => Module.hoplark.vtime() >= t, v + s, {what: `${s} s of game time`, ...options});
}
