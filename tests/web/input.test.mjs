// input.test.mjs: the page's keys and pads in headless Chromium: the menus by taps and by a
// held key, matches for one and two players, player 2's keys by their place, Escape and the
// game-over screen, the pause by P, the focus and the pads.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {FAKES, PAD, SCREEN, frames, get, key, openGame, pad, padTap, pageAndBrowser, playFor, probe,
        startMatch, tap, until, untilScreen, untilVar} from './helpers.mjs';

const t = pageAndBrowser();

const open = () => openGame(t.browser, {init: FAKES});

describe('the menus', () => {
  test('taps between two frames count once each, a held key repeats', async () => {
    const g = await open();
    // Both taps go down and up again before the game's next frame reads the keys.
    await g.page.evaluate(() => new Promise(requestAnimationFrame));
    await tap(g, 'ArrowDown');
    await untilVar(g, 'menu_wybor', 'v === 2');
    await tap(g, 'ArrowDown');
    await untilVar(g, 'menu_wybor', 'v === 3');
    await tap(g, 'ArrowUp');
    await untilVar(g, 'menu_wybor', 'v === 2');
    // Held, Down moves the highlight at once and again after every rest.
    await key(g, 'ArrowDown', true);
    await untilVar(g, 'menu_wybor', 'v === 5', {timeout: 5000});
    await key(g, 'ArrowDown', false);
    // (On a slow machine the release may come after one more repeat.)
    for (let m = await get(g, 'menu_wybor'); m > 4; m--) {
      await tap(g, 'ArrowUp');
      await untilVar(g, 'menu_wybor', `v === ${m - 1}`);
    }
    // Enter on Help, Escape back to the main menu with "1 Player" highlighted.
    await tap(g, 'Enter');
    await untilVar(g, 'menu_poziom', 'v === 2');
    await tap(g, 'Escape');
    await untilVar(g, 'menu_poziom', 'v === 1');
    await untilVar(g, 'menu_wybor', 'v === 1');
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });

  test("the game's keys are kept from the page, every other key is left to it", async () => {
    const g = await openGame(t.browser, {init: () => {
      window.__kept = {};
      document.addEventListener('keydown', e => { window.__kept[e.code] = e.defaultPrevented; });
    }});
    for (const code of ['ArrowDown', 'KeyX', 'Space', 'KeyW']) await tap(g, code);
    await until(g, () => 'KeyW' in window.__kept, null, {what: 'the four keys seen'});
    assert.deepEqual(await g.page.evaluate(() => window.__kept),
                     {ArrowDown: true, KeyX: false, Space: false, KeyW: true});
    await g.context.close();
  });
});

describe('matches', () => {
  test('one player walks and jumps', async () => {
    const g = await open();
    await startMatch(g, 1);
    assert.equal(await get(g, 'player_1'), 1);
    const x = await get(g, 'tav_x');
    await key(g, 'ArrowRight', true);
    await untilVar(g, 'tav_x', `v >= ${x + 32}`);
    await key(g, 'ArrowRight', false);
    await key(g, 'ArrowUp', true);
    await untilVar(g, 'gora', 'v === 1');
    await key(g, 'ArrowUp', false);
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });

  test('Escape ends a match at once; Enter leaves the game-over screen for the menu', async () => {
    const g = await open();
    await startMatch(g, 1);
    await tap(g, 'Escape');
    await untilScreen(g, SCREEN.GAME_OVER);
    // Ended by the key, not by an enemy.
    assert.equal(await get(g, 'tav_zyje'), 1);
    await tap(g, 'Enter');
    await untilScreen(g, SCREEN.MENU);
    await untilVar(g, 'menu_wybor', 'v === 1');
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });

  test("player 2's keys go by their place: code KeyA walks left whatever the layout types", async () => {
    const g = await open();
    await startMatch(g, 2);
    assert.equal(await get(g, 'player_1'), 0);
    // AZERTY's Q sits in the A place: code KeyQ typing "a" is not player 2's left.
    const x = await get(g, 'fen_x');
    await key(g, 'KeyQ', true, 'a');
    await playFor(g, 0.5);
    await key(g, 'KeyQ', false, 'a');
    assert.equal(await get(g, 'fen_x'), x);
    // The key in the A place, typing "q" on AZERTY, walks player 2 left.
    await key(g, 'KeyA', true, 'q');
    await untilVar(g, 'fen_x', `v <= ${x - 32}`);
    await key(g, 'KeyA', false, 'q');
    await key(g, 'KeyD', true, 'd');
    await untilVar(g, 'lewo_fen', 'v === 0');
    await key(g, 'KeyD', false, 'd');
    await key(g, 'KeyW', true, 'z');
    await untilVar(g, 'gora_fen', 'v === 1');
    await key(g, 'KeyW', false, 'z');
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });
});

describe('the pause', () => {
  test('P pauses and lets the match go on; the clock, the time counter and the wake lock follow', async () => {
    const g = await open();
    await startMatch(g, 1);
    await until(g, () => window.__wake.held === 1, null, {what: 'the wake lock held in play'});
    await tap(g, 'KeyP');
    await untilScreen(g, SCREEN.PAUSED);
    await until(g, () => window.__wake.held === 0, null, {what: 'the wake lock given back'});
    const v = await probe(g, 'vtime'), f = await probe(g, 'frames');
    await until(g, n => Module.hoplark.frames() >= n, f + 30, {what: '30 frames in the pause'});
    assert.equal(await probe(g, 'vtime'), v);
    await tap(g, 'KeyP');
    await untilScreen(g, SCREEN.PLAY);
    await playFor(g, 0.2);
    await until(g, () => window.__wake.held === 1, null, {what: 'the wake lock taken again'});
    await tap(g, 'Escape');
    await untilScreen(g, SCREEN.GAME_OVER);
    await until(g, () => window.__wake.held === 0, null, {what: 'no wake lock after the match'});
    await g.context.close();
  });

  test('the page losing the focus pauses the match, and only P lets it go on', async () => {
    const g = await open();
    await startMatch(g, 1);
    await g.page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await untilScreen(g, SCREEN.PAUSED);
    const v = await probe(g, 'vtime'), f = await probe(g, 'frames');
    await until(g, n => Module.hoplark.frames() >= n, f + 30, {what: '30 frames with the focus back'});
    assert.equal(await probe(g, 'screen'), SCREEN.PAUSED);
    assert.equal(await probe(g, 'vtime'), v);
    await tap(g, 'KeyP');
    await untilScreen(g, SCREEN.PLAY);
    await g.context.close();
  });
});

describe('pads', () => {
  test('a pad works the menus and plays player 1; start pauses, back ends the match', async () => {
    const g = await open();
    await pad(g, 0);
    await padTap(g, 0, [PAD.DOWN]);
    await untilVar(g, 'menu_wybor', 'v === 2');
    await padTap(g, 0, [PAD.UP]);
    await untilVar(g, 'menu_wybor', 'v === 1');
    await padTap(g, 0, [PAD.SOUTH]);
    await untilScreen(g, SCREEN.PLAY);
    const x = await get(g, 'tav_x');
    await pad(g, 0, {axes: [1, 0, 0, 0]});
    await untilVar(g, 'tav_x', `v >= ${x + 32}`);
    await pad(g, 0, {buttons: [PAD.START]});
    await untilScreen(g, SCREEN.PAUSED);
    await pad(g, 0);
    await pad(g, 0, {buttons: [PAD.START]});
    await untilScreen(g, SCREEN.PLAY);
    await pad(g, 0);
    await pad(g, 0, {buttons: [PAD.BACK]});
    await untilScreen(g, SCREEN.GAME_OVER);
    // Any face button leaves the game-over screen.
    await pad(g, 0, {buttons: [PAD.EAST]});
    await untilScreen(g, SCREEN.MENU);
    assert.deepEqual(g.errors, []);
    await g.context.close();
  });

  test('the second pad plays player 2; a third waits and takes the place that comes free', async () => {
    const g = await open();
    await pad(g, 0);
    await pad(g, 1);
    await pad(g, 2);
    await tap(g, 'ArrowDown');
    await untilVar(g, 'menu_wybor', 'v === 2');
    await tap(g, 'Enter');
    await untilScreen(g, SCREEN.PLAY);
    const x = await get(g, 'fen_x');
    await pad(g, 1, {buttons: [PAD.LEFT]});
    await untilVar(g, 'fen_x', `v <= ${x - 32}`);
    await pad(g, 1);
    // The waiting pad does nothing until player 2's pad goes; then it plays player 2.
    const x2 = await get(g, 'fen_x');
    await pad(g, 2, {buttons: [PAD.RIGHT]});
    await playFor(g, 0.5);
    assert.equal(await get(g, 'fen_x'), x2);
    await pad(g, 2);
    await g.page.evaluate(() => window.__unplug(1));
    await frames(g, 2);
    await pad(g, 2, {buttons: [PAD.RIGHT]});
    await untilVar(g, 'fen_x', `v >= ${x2 + 32}`);
    await g.context.close();
  });

  test('the pads do nothing while the page has no focus', async () => {
    const g = await open();
    await pad(g, 0);
    await playFor(g, 0.1);
    await g.page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await pad(g, 0, {buttons: [PAD.DOWN]});
    await playFor(g, 0.5);
    assert.equal(await get(g, 'menu_wybor'), 1);
    // Still held when the focus comes back: it counts once let go and pressed again.
    await g.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await playFor(g, 0.5);
    assert.equal(await get(g, 'menu_wybor'), 1);
    await pad(g, 0);
    await padTap(g, 0, [PAD.DOWN]);
    await untilVar(g, 'menu_wybor', 'v === 2');
    await g.context.close();
  });
});
