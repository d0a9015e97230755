// sound.test.mjs: the page's samples and tunes in headless Chromium's WebAudio: nothing before
// the first key press or click (the browser's rule), then the samples and the tunes heard
// by an AnalyserNode on the output, the tune paused with the match, and nothing with Sound
// Off. Where the build has no rendered tunes yet, a generated one stands in for them.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {BUILD, SCREEN, SOURCE, get, key, openGame, pageAndBrowser, probe, startMatch, tap, until,
        untilScreen, untilVar} from './helpers.mjs';

// The archive's object numbers: their places in assets/objects.txt.
const OBJ = Object.fromEntries(readFileSync(join(SOURCE, 'assets/objects.txt'), 'utf8')
  .split('\n').filter(l => /^OBJ_/.test(l)).map((l, i) => [l.split(/\s+/)[0], i]));

// One second of a 440 Hz tone as a WAV file (Chromium decodes it whatever the name says).
function toneWav() {
  const rate = 44100, n = rate, b = Buffer.alloc(44 + 2 * n);
  b.write('RIFF', 0); b.writeUInt32LE(36 + 2 * n, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(2 * rate, 28); b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34); b.write('data', 36); b.writeUInt32LE(2 * n, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(12000 * Math.sin(2 * Math.PI * 440 * i / rate)), 44 + 2 * i);
  return b;
}
const routes = existsSync(join(BUILD, 'tunes', 'tavek.ogg')) ? [] :
  [['**/tunes/*.ogg', r => r.fulfill({status: 200, contentType: 'audio/ogg', body: toneWav()})]];

const t = pageAndBrowser();

const audio = g => probe(g, 'audio');
// From the main menu to the options screen's "Sound On" (the options open on their last item).
async function toSoundItem(g) {
  await tap(g, 'ArrowDown');
  await untilVar(g, 'menu_wybor', 'v === 2');
  await tap(g, 'ArrowDown');
  await untilVar(g, 'menu_wybor', 'v === 3');
  await tap(g, 'Enter');
  await untilVar(g, 'menu_wybor', 'v === 9');
}
// Whether the output carries sound now, as the AnalyserNode sees it.
async function heard(g, what) {
  await until(g, () => {
    const a = Module.hoplark.analyser();
    if (!a) return false;
    const d = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(d);
    return d.some(x => Math.abs(x) > 1e-3);
  }, null, {what});
}

test('nothing sounds before the first key; then the samples and the tunes reach WebAudio', async () => {
  const g = await openGame(t.browser, {routes});
  // The first match's "go" was asked for at load, and dropped: the browser allows no sound yet.
  assert.ok(await probe(g, 'asked', OBJ.OBJ_GO) >= 1);
  assert.deepEqual(await audio(g), {state: 'none', samplesPlayed: 0, samplesDropped: 1,
    tunesStarted: 0, tunesMissing: 0, tunePlaying: -1, tunesLoaded: []});
  assert.equal(await g.page.isVisible('#sound-hint'), true);
  // Enter on "1 Player" is the first key: sound starts, the tunes are fetched, the game
  // tune plays and loops.
  await startMatch(g, 1);
  await until(g, () => Module.hoplark.audio().state === 'running', null, {what: 'sound running'});
  assert.equal(await g.page.isVisible('#sound-hint'), false);
  await until(g, k => Module.hoplark.audio().tunePlaying === k, OBJ.OBJ_TUNE, {what: 'the game tune'});
  await heard(g, 'the game tune on the output');
  // A jump's sample.
  const played = (await audio(g)).samplesPlayed;
  await key(g, 'ArrowUp', true);
  await until(g, n => Module.hoplark.audio().samplesPlayed > n, played, {what: 'the jump sample played'});
  await key(g, 'ArrowUp', false);
  // The tune pauses with the match and goes on with it.
  await tap(g, 'KeyP');
  await untilScreen(g, SCREEN.PAUSED);
  await until(g, () => Module.hoplark.audio().tunePlaying === -1, null, {what: 'the tune paused'});
  await tap(g, 'KeyP');
  await until(g, k => Module.hoplark.audio().tunePlaying === k, OBJ.OBJ_TUNE, {what: 'the tune going on'});
  // The end of the match: the closing tune, played once.
  const started = (await audio(g)).tunesStarted;
  await tap(g, 'Escape');
  await untilScreen(g, SCREEN.GAME_OVER);
  await until(g, n => Module.hoplark.audio().tunesStarted > n, started, {what: 'the closing tune'});
  assert.equal(await probe(g, 'asked', OBJ.OBJ_END), 1);
  assert.deepEqual(g.errors, []);
  await g.context.close();
});

test('with Sound Off no sample reaches WebAudio; Sound On wakes it again', async () => {
  const g = await openGame(t.browser, {routes});
  await toSoundItem(g);
  await until(g, () => Module.hoplark.audio().state === 'running', null, {what: 'sound running'});
  await tap(g, 'Enter');
  await untilVar(g, 'dzwiek', 'v === 0');
  await until(g, () => Module.hoplark.audio().state === 'suspended', null, {what: 'sound suspended'});
  await tap(g, 'Escape');
  await untilVar(g, 'menu_poziom', 'v === 1');
  await startMatch(g, 1);
  const played = (await audio(g)).samplesPlayed;
  const jumps = await probe(g, 'asked', OBJ.OBJ_JUMP);
  await key(g, 'ArrowUp', true);
  await until(g, ([k, n]) => Module.hoplark.asked(k) > n, [OBJ.OBJ_JUMP, jumps], {what: 'a jump asked for'});
  await key(g, 'ArrowUp', false);
  assert.equal((await audio(g)).samplesPlayed, played);
  await tap(g, 'Escape');
  await untilScreen(g, SCREEN.GAME_OVER);
  await tap(g, 'Enter');
  await untilScreen(g, SCREEN.MENU);
  await toSoundItem(g);
  await tap(g, 'Enter');
  await untilVar(g, 'dzwiek', 'v === 1');
  await until(g, () => Module.hoplark.audio().state === 'running', null, {what: 'sound running again'});
  assert.equal(await get(g, 'dzwiek'), 1);
  await g.context.close();
});
