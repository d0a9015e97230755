// bench.mjs: the page's figures in headless Chromium (a benchmark, not a test: it asserts
// nothing and prints a table):
//   - cold load to the first frame (median of ROUNDS), on loopback and at 10 Mbit/s with
//     40 ms of latency (Network.emulateNetworkConditions), served gzipped as a web game
//     site would serve it, and the bytes on the wire before the first frame;
//   - the main thread's work per frame during play (the clock's callbacks, the game's
//     pass, the picture to the canvas) at 1000 enemies and at the full pool, the crowd
//     activated as hoplark-sim --set would (ktory and zep_zyje), player 1 kept out of its
//     reach below the ground once it has landed;
//   - the .wasm's size raw and gzipped.
//
//   node tests/web/bench.mjs [--rounds N] [--seconds S] [--settle S]   (from a built build-web/)
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {BUILD, SCREEN, launch, openGame, probe, startMatch, startServer, until} from './helpers.mjs';

const arg = (name, d) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : d;
};
const ROUNDS = arg('--rounds', 5), SECONDS = arg('--seconds', 5), SETTLE = arg('--settle', 12);
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = n => (n / 1024).toFixed(0) + ' KB';

const browser = await launch();
const server = await startServer({gzip: true});

// One cold load: a fresh context (no cache), the page's first picture on the canvas.
async function coldLoad(throttle) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  if (throttle)
    await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40,
      downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
  const urls = {}, bytes = {};
  cdp.on('Network.requestWillBeSent', e => { urls[e.requestId] = e.request.url; });
  cdp.on('Network.loadingFinished', e => { bytes[e.requestId] = e.encodedDataLength; });
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.Module && Module.hoplark && Module.hoplark.firstFrameAt() > 0,
                             null, {timeout: 30000, polling: 10});
  const ms = await page.evaluate(() => Module.hoplark.firstFrameAt());
  const files = {};
  for (const id in bytes) files[urls[id].replace(server.url, '')] = bytes[id];
  await context.close();
  return {ms, files};
}

console.log('Cold load to the first frame, served gzipped (median of %d):', ROUNDS);
for (const [name, throttle] of [['loopback', false], ['10 Mbit/s, 40 ms latency', true]]) {
  const runs = [];
  for (let i = 0; i < ROUNDS; i++) runs.push(await coldLoad(throttle));
  const times = runs.map(r => r.ms);
  console.log(`  ${name}: ${median(times).toFixed(0)} ms (${times.map(t => t.toFixed(0)).join(', ')})`);
  if (!throttle) {
    const files = runs[0].files, total = Object.values(files).reduce((a, b) => a + b, 0);
    console.log(`  bytes before the first frame: ${kb(total)} (${total}): ` +
      Object.entries(files).map(([f, n]) => `${f} ${kb(n)}`).join(', '));
  }
}

// The main thread's work per frame during play at n enemies.
async function crowdWork(n) {
  const g = await openGame(browser, {query: '?seed=1'});
  await startMatch(g, 1);
  await until(g, () => Module.hoplark.get('gora') === 0 && Module.hoplark.vtime() > 1, null,
              {what: 'player 1 landed'});
  await g.page.evaluate(n => {
    const h = Module.hoplark;
    h.set('bonus_points', 0, 1 << 24); // far from the coin rule
    h.set('tav_y', 0, 3000);           // below the ground, out of every enemy's reach
    for (let i = 1; i <= n; i++) h.set('zep_zyje', i, 1);
    h.set('ktory', 0, n);
    h.poolChanged();
  }, n);
  // The crowd lands and walks in from beyond the edges (the farthest walk in for about 10 s),
  // then the frames are counted.
  const settle = await probe(g, 'vtime') + SETTLE;
  await until(g, t => Module.hoplark.vtime() >= t, settle, {timeout: SETTLE * 4000, what: 'the crowd settled'});
  await probe(g, 'work');
  const t = await probe(g, 'vtime') + SECONDS;
  await until(g, t => Module.hoplark.vtime() >= t, t, {timeout: SECONDS * 4000, what: 'the measured play'});
  const w = await probe(g, 'work');
  const playing = (await probe(g, 'screen')) === SCREEN.PLAY;
  const ktory = await probe(g, 'get', 'ktory');
  await g.context.close();
  return {n, ktory, playing, frames: w.frames, mean: w.sum / w.frames, max: w.max,
          fps: w.frames / SECONDS};
}

console.log(`Work per frame during play, ${SECONDS} s of it:`);
for (const n of [1000, 100000]) {
  const w = await crowdWork(n);
  console.log(`  ${n} enemies (ktory ${w.ktory}${w.playing ? '' : ', the match ended'}): ` +
    `${w.mean.toFixed(2)} ms a frame on average, ${w.max.toFixed(1)} ms at most, ` +
    `${w.frames} frames (${w.fps.toFixed(1)} a second)`);
}

const wasm = readFileSync(join(BUILD, 'hoplark.wasm'));
console.log(`hoplark.wasm: ${kb(wasm.length)} (${wasm.length}), gzipped -9: ` +
  `${kb(gzipSync(wasm, {level: 9}).length)} (${gzipSync(wasm, {level: 9}).length})`);
const page = readdirSync(BUILD).filter(f => /\.(html|js|css|png|data|wasm)$/.test(f) && f !== 'hoplark-sim.js');
console.log('Files of the page: ' + page.map(f => `${f} ${kb(statSync(join(BUILD, f)).size)}`).join(', '));

await browser.close();
server.close();
