'use strict';
// The web client's figures: the page's download (raw and gzip), the time from a page load to Home with a
// remembered login, and the CPU of headless Chromium at a table (all its processes together; the median of three
// samples of 10 s).
//   node bench/web_page.js   (after scripts/build-web; scripts/setup --tests installs Chromium and puppeteer-core)

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, execFileSync } = require('node:child_process');
const puppeteer = require('../tests/web/node_modules/puppeteer-core');

const ROOT = path.resolve(__dirname, '..');
const PLAY = path.join(ROOT, 'build/web/play');
const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function sizes() {
  let raw = 0, gz = 0;
  for (const name of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const data = fs.readFileSync(path.join(PLAY, name));
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gz += packed;
    console.log(`${name.padEnd(12)} ${(data.length / 1048576).toFixed(2)} MiB raw, ${(packed / 1048576).toFixed(2)} MiB gzip`);
  }
  console.log(`download: ${(raw / 1048576).toFixed(2)} MiB raw, ${(gz / 1048576).toFixed(2)} MiB gzip (target <= 1.5 MiB gzip)`);
}

// CPU seconds of a process and all its descendants.
function treeCpu(pid) {
  let total = 0;
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / TICKS });
    } catch {}
  }
  const walk = (p) => {
    const me = children.get(p);
    if (me) total += me.cpu;
    for (const [c, v] of children) if (v.ppid === p) walk(c);
  };
  walk(pid);
  return total;
}

(async () => {
  sizes();
  const server = spawn(process.execPath, ['server.js', '--port', '0', '--web', PLAY], { cwd: path.join(ROOT, 'devserver'), stdio: ['ignore', 'pipe', 'ignore'] });
  const url = await new Promise((resolve) => server.stdout.on('data', (d) => { const m = /listening (http:\S+)/.exec(String(d)); if (m) resolve(m[1]); }));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'kt-bench-'))}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const cmd = (l) => page.evaluate((x) => window.ktCommand(x), l);
  await page.goto(`${url}play/`);
  await page.evaluate(() => window.ktReady);
  await cmd('until-shown Guest 20');
  await cmd('press Guest');
  await cmd('until Home 20');
  const times = [];
  for (let i = 0; i < 3; i++) {
    const start = Date.now();
    await page.reload();
    await page.evaluate(() => window.ktReady);
    await cmd('until Home 30');
    times.push(Date.now() - start);
  }
  times.sort((a, b) => a - b);
  console.log(`page load to Home with a remembered login: ${times[1]} ms (median of 3; ${times.join(', ')})`);
  await cmd('press Play_Now');
  await cmd('until Game 30');
  await cmd('wait 2');
  // Three samples of 10 s in a row (a quiet table's phases differ: a betting window's rings tick, a wait is still):
  // the median, with each sample and the machine's load.
  const pid = browser.process().pid;
  const shares = [];
  for (let i = 0; i < 3; i++) {
    const before = treeCpu(pid);
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, 10000));
    shares.push(100 * (treeCpu(pid) - before) / ((Date.now() - t0) / 1000));
  }
  const sorted = [...shares].sort((a, b) => a - b);
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const canvas = await page.evaluate(() => { const c = document.getElementById('canvas'); return `${c.width} x ${c.height}`; });
  console.log(`chromium at a table: ${sorted[1].toFixed(1)} % of a core over 10 s, median of 3 (${shares.map((v) => v.toFixed(1)).join(', ')}; all its processes; the canvas ${canvas}, software drawing; load average ${load} on ${os.cpus().length} cores)`);
  await browser.close();
  server.kill();
})().catch((e) => { console.error(e); process.exit(1); });
