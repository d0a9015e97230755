// clock.test.mjs: the page's virtual clock against the wall clock in headless Chromium: its
// pace, a stall of the page, and a hidden page, which pause the game instead of racing it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {FAKES, SCREEN, frames, get, openGame, pageAndBrowser, probe, startMatch, tap, until,
        untilScreen} from './helpers.mjs';

const t = pageAndBrowser();

// The game's time and the page's real time, read together.
const clocks = game => game.page.evaluate(() => [Module.hoplark.vtime(), performance.now() / 1000]);

test('the game time keeps the wall clock pace', async () => {
  const g = await openGame(t.browser);
  const [v0, r0] = await clocks(g);
  await until(g, t => performance.now() / 1000 >= t, r0 + 3, {what: '3 s of wall clock'});
  const [v1, r1] = await clocks(g);
  const pace = (v1 - v0) / (r1 - r0);
  // A loose bound: a page that runs its timers twice, or once every other frame, is far off.
  assert.ok(pace > 0.9 && pace < 1.1, `game time ran at ${pace.toFixed(3)} of the wall clock`);
  await g.context.close();
});

test('a stall of a second is let go: the game does not race to catch it up', async () => {
  const g = await openGame(t.browser);
  await startMatch(g, 1);
  const czas = await get(g, 'czas');
  // The page's thread busy for a second, then two frames of the game.
  const before = await g.page.evaluate(() => {
    const v = Module.hoplark.vtime(), t = performance.now();
    while (performance.now() - t < 1000) {
    }
    return v;
  });
  await frames(g, 2);
  const jump = (await probe(g, 'vtime')) - before;
  assert.ok(jump < 0.3, `the game time jumped ${jump.toFixed(3)} s over a stall of 1 s`);
  assert.equal(await get(g, 'czas'), czas);
  await g.context.close();
});

test('a hidden page pauses the match, and the time it was hidden is let go', async () => {
  const g = await openGame(t.browser, {init: FAKES});
  await startMatch(g, 1);
  const {windowId} = await g.cdp.send('Browser.getWindowForTarget');
  const [v0, r0] = await clocks(g);
  // Hidden for a second of wall clock: the page told so, and its window minimised (no
  // animation frames meanwhile, as in a hidden tab).
  await g.page.evaluate(() => window.__hide(true));
  await g.cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await until(g, t => performance.now() / 1000 >= t, r0 + 1, {what: 'a second hidden'});
  await g.cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await g.page.evaluate(() => window.__hide(false));
  await untilScreen(g, SCREEN.PAUSED);
  const v1 = await probe(g, 'vtime');
  assert.ok(v1 - v0 < 0.3, `the game time went on ${(v1 - v0).toFixed(3)} s while hidden for 1 s`);
  // Shown again it stays paused until P.
  await frames(g, 30);
  assert.equal(await probe(g, 'screen'), SCREEN.PAUSED);
  assert.equal(await probe(g, 'vtime'), v1);
  await tap(g, 'KeyP');
  await untilScreen(g, SCREEN.PLAY);
  assert.deepEqual(g.errors, []);
  await g.context.close();
});
