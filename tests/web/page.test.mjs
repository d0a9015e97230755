// page.test.mjs: the page itself in headless Chromium: the first frame with no script error
// and nothing fetched from elsewhere, one plain line where the game cannot start, the canvas
// at the largest whole scale, the menus' pictures against the native game's, full screen and
// back, and Exit to the start screen and a new game.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {SCREEN, SOURCE, get, openGame, pageAndBrowser, playFor, probe, startMatch, tap, until,
        untilScreen, untilVar} from './helpers.mjs';

const t = pageAndBrowser();

describe('loading', () => {
  test('the first frame, no script error, nothing fetched from elsewhere', async () => {
    const requests = [];
    const g = await openGame(t.browser, {routes: [['**/*', r => { requests.push(r.request().url()); r.continue(); }]]});
    assert.ok(await probe(g, 'frames') >= 1);
    assert.equal(await g.page.title(), 'Hoplark');
    assert.deepEqual(g.errors, []);
    assert.deepEqual(requests.filter(u => !u.startsWith(t.server.url)), []);
    // The icon: player 1's picture, 32 x 32, from the page's own folder.
    const icon = await g.page.evaluate(async () => {
      const link = document.querySelector('link[rel=icon]');
      const img = new Image();
      img.src = link.href;
      await img.decode();
      return [link.href, img.naturalWidth, img.naturalHeight];
    });
    assert.deepEqual(icon, [t.server.url + 'favicon.png', 32, 32]);
    // The controls beside the game: both players' keys and the pads.
    const controls = await g.page.textContent('#controls');
    for (const words of ['Left arrow', 'Right arrow', 'Up arrow', 'Player 2', 'Gamepads', 'start'])
      assert.ok(controls.includes(words), `the controls name ${words}`);
    await g.context.close();
  });

  const zeros = n => Buffer.alloc(n);
  const failures = [
    ['hoplark.wasm missing', {routes: [['**/hoplark.wasm', r => r.abort()]]}, 'hoplark.wasm did not load'],
    ['hoplark.data missing', {routes: [['**/hoplark.data', r => r.fulfill({status: 404})]]}, 'hoplark.data did not load'],
    ['hoplark.js missing', {routes: [['**/hoplark.js', r => r.fulfill({status: 404})]]}, 'hoplark.js did not load'],
    ['no WebAssembly', {init: () => { delete window.WebAssembly; }}, 'this browser has no WebAssembly'],
    ['a damaged archive', {routes: [['**/hoplark.data', async r => {
      const real = await r.fetch();
      r.fulfill({status: 200, body: zeros((await real.body()).length)});
    }]]}, /^the game's data is damaged/],
  ];
  for (const [name, options, why] of failures)
    test(`one plain line where the game cannot start: ${name}`, async () => {
      const g = await openGame(t.browser, {...options, wait: false});
      await until(g, () => !!document.getElementById('failure'), null, {what: 'the failure line'});
      const line = await g.page.textContent('#failure');
      const prefix = 'Hoplark could not start: ';
      assert.ok(line.startsWith(prefix), line);
      if (typeof why === 'string') assert.equal(line, prefix + why);
      else assert.match(line.slice(prefix.length), why);
      await g.context.close();
    });
});

describe('the picture', () => {
  // The canvas in the page's area (the window less the controls beside it, 332 CSS pixels
  // wide): 640k x 480k device pixels for the largest whole k that fits.
  const fits = [
    [{width: 1280, height: 720}, 1, 1],
    [{width: 1920, height: 1080}, 1, 2],
    [{width: 2560, height: 1440}, 1, 3],
    [{width: 1280, height: 720}, 2, 2],
    [{width: 1000, height: 600}, 1.5, 1],
  ];
  // The canvas's size and place in device pixels, and how it is scaled.
  const geometry = g => g.page.evaluate(() => {
    const c = document.getElementById('screen'), r = c.getBoundingClientRect(), d = devicePixelRatio;
    const a = c.parentElement.getBoundingClientRect();
    return {w: r.width * d, h: r.height * d, x: r.left * d, y: r.top * d, inside:
      r.left >= a.left && r.top >= a.top && r.right <= a.right + 0.01 && r.bottom <= a.bottom + 0.01,
      rendering: getComputedStyle(c).imageRendering};
  });
  // (Places are laid out in 1/64 of a CSS pixel.)
  const near = (a, b) => Math.abs(a - b) < 0.05;
  for (const [viewport, dpr, k] of fits)
    test(`at ${viewport.width} x ${viewport.height}, ${dpr} device pixels a pixel: ${k} x`, async () => {
      const g = await openGame(t.browser, {viewport, dpr});
      const c = await geometry(g);
      assert.ok(near(c.w, 640 * k) && near(c.h, 480 * k), `canvas ${c.w} x ${c.h}`);
      assert.ok(near(c.x, Math.round(c.x)) && near(c.y, Math.round(c.y)), `at ${c.x}, ${c.y}`);
      assert.ok(c.inside);
      assert.equal(c.rendering, 'pixelated');
      await g.context.close();
    });

  test('the window made larger, the canvas is fitted again', async () => {
    const g = await openGame(t.browser, {viewport: {width: 1280, height: 720}});
    await g.page.setViewportSize({width: 1920, height: 1080});
    await until(g, () => document.getElementById('screen').getBoundingClientRect().width === 1280,
                null, {what: 'the canvas at 2 x'});
    await g.context.close();
  });

  // The native game's menus as the artsheet tool draws them into the frame buffer, at seed 1:
  // the screen number, the item highlighted, and the keys that lead there from the main menu.
  const host = process.env.HOPLARK_HOST_BUILD || join(SOURCE, 'build');
  const screens = [
    ['menu.bmp', [['ArrowDown', 2]]],
    ['help.bmp', [['ArrowUp', 6], ['ArrowUp', 5], ['ArrowUp', 4], ['Enter', 7]]],
    ['options.bmp', [['ArrowDown', 2], ['ArrowDown', 3], ['Enter', 9]]],
  ];
  let sheets = null;
  function nativeSheets() {
    if (sheets) return sheets;
    const tool = join(host, 'assets', 'hoplark_artsheet');
    if (!existsSync(tool))
      execFileSync('cmake', ['--build', host, '--target', 'hoplark_artsheet'], {stdio: 'ignore'});
    sheets = mkdtempSync(join(tmpdir(), 'hoplark-menus-'));
    execFileSync(tool, [join(host, 'hoplark.dat'), sheets]);
    return sheets;
  }
  // A 24-bit bottom-up BMP as RGB rows from the top.
  function bmpRgb(path) {
    const b = readFileSync(path);
    const at = b.readUInt32LE(10), w = b.readInt32LE(18), h = b.readInt32LE(22);
    assert.equal(b.readUInt16LE(28), 24);
    const stride = Math.ceil(w * 3 / 4) * 4, out = Buffer.alloc(w * h * 3);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const s = at + (h - 1 - y) * stride + x * 3, d = (y * w + x) * 3;
        out[d] = b[s + 2]; out[d + 1] = b[s + 1]; out[d + 2] = b[s];
      }
    return out;
  }
  for (const [sheet, keys] of screens)
    test(`the page draws ${sheet.replace('.bmp', '')} as the native game does`, async () => {
      const want = bmpRgb(join(nativeSheets(), sheet)).toString('base64');
      const g = await openGame(t.browser, {query: '?seed=1'});
      for (const [code, item] of keys) {
        await tap(g, code);
        await untilVar(g, 'menu_wybor', `v === ${item}`);
      }
      const diff = await g.page.evaluate(want => {
        const rgb = Uint8Array.from(atob(want), c => c.charCodeAt(0));
        const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
        let wrong = 0, first = -1;
        for (let i = 0; i < 640 * 480; i++)
          if (d[4 * i] !== rgb[3 * i] || d[4 * i + 1] !== rgb[3 * i + 1] || d[4 * i + 2] !== rgb[3 * i + 2]) {
            wrong++;
            if (first < 0) first = i;
          }
        return {wrong, first: first < 0 ? null : [first % 640, Math.floor(first / 640)]};
      }, want);
      assert.deepEqual(diff, {wrong: 0, first: null});
      await g.context.close();
    });
});

describe('full screen and Exit', () => {
  test('Fullscreen on the options screen, the browser leaving it by itself, and Windowed', async () => {
    const g = await openGame(t.browser);
    for (const [code, item] of [['ArrowDown', 2], ['ArrowDown', 3], ['Enter', 9], ['ArrowUp', 8]]) {
      await tap(g, code);
      await untilVar(g, 'menu_wybor', `v === ${item}`);
    }
    const fullscreen = () => g.page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
    await tap(g, 'Enter');
    await untilVar(g, 'full_sc', 'v === 1');
    assert.equal(await fullscreen(), 'area');
    // Escape or F11 in the browser: the item follows.
    await g.page.evaluate(() => document.exitFullscreen());
    await untilVar(g, 'full_sc', 'v === 0');
    await tap(g, 'Enter');
    await untilVar(g, 'full_sc', 'v === 1');
    assert.equal(await fullscreen(), 'area');
    await tap(g, 'Enter');
    await untilVar(g, 'full_sc', 'v === 0');
    assert.equal(await fullscreen(), null);
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });

  test('Exit shows the start screen; a click starts a new game as at load', async () => {
    const g = await openGame(t.browser);
    // Sound Off and a match, so that the new game has something to put back.
    for (const [code, item] of [['ArrowDown', 2], ['ArrowDown', 3], ['Enter', 9]]) {
      await tap(g, code);
      await untilVar(g, 'menu_wybor', `v === ${item}`);
    }
    await tap(g, 'Enter');
    await untilVar(g, 'dzwiek', 'v === 0');
    await tap(g, 'Escape');
    await untilVar(g, 'menu_poziom', 'v === 1');
    await startMatch(g, 1);
    await untilVar(g, 'ktory', 'v >= 1');
    await tap(g, 'Escape');
    await untilScreen(g, SCREEN.GAME_OVER);
    await tap(g, 'Enter');
    await untilScreen(g, SCREEN.MENU);
    await tap(g, 'ArrowUp');
    await untilVar(g, 'menu_wybor', 'v === 6');
    await tap(g, 'Enter');
    await untilScreen(g, SCREEN.START);
    assert.equal(await g.page.isVisible('#start'), true);
    assert.equal(await probe(g, 'games'), 1);
    await g.page.mouse.click(300, 300);
    await untilScreen(g, SCREEN.MENU);
    assert.equal(await g.page.isVisible('#start'), false);
    assert.equal(await probe(g, 'games'), 2);
    // The game as at load: the sound on again, the clock from 0, no enemy.
    assert.equal(await get(g, 'dzwiek'), 1);
    await until(g, () => Module.hoplark.audio().state === 'running', null, {what: 'sound running'});
    assert.ok(await probe(g, 'vtime') < 1);
    assert.equal(await get(g, 'ktory'), 0);
    await startMatch(g, 1);
    await playFor(g, 0.2);
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });
});
