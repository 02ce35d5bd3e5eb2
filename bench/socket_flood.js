#!/usr/bin/env node
// Receive-path benchmark: the local server floods 100,000 "res" table events to our headless client and to three
// peers, in turn, three runs each: the fair JS peer (socket.io-client doing what ours must with each message:
// parse, read the code, log the same line buffered the same way, dispatch), the old JS peer (re-serialises and
// logs unbuffered; a second line) and the raw-socket floor (bench/peers/socket_floor.c: reads with the same 8 ms
// pause and frames, nothing more). Prints CPU seconds per 1,000 messages, the rate, the peak resident memory,
// and the ratios, against the fair peer and the floor. With --at-table our client sits at a table and
// animates every event, and a second check says whether the cost per message stays flat: after the count, a
// second client of ours joins and gets one tenth, and then the two take five tenths each, in turn; the least
// cost per message of the first (after the count) against the least of the second (after one tenth). In turn,
// because on this shared machine the speed of the same work drifts by a quarter over some seconds: all the
// readings of one side before those of the other, as before, put a slow spell on one side only. The
// least, because other work on the machine only ever adds to a reading (one tenth is about 50 ms of CPU).
// The first client's connection is older, and there the server's TCP sends about one message a segment where a
// young connection packs several: the kernel's cost of receiving them is part of the first side's reading.
// At a table part of a message's work comes after a delay: a thrown card lands 0.5 s later, a coin after 0.5 s,
// a result after 1.5 s, a chat line hides after 2 s. A flood of 10,000 takes about 0.1 s, so a reading that
// stopped at its last message would leave most of that work to the next reading and compare unlike things. So
// at a table each flood is followed by the same fixed settle time, longer than the longest delay, and the CPU of
// that wait is counted with the flood it follows (it includes the idle frames of the wait, the same for every
// reading and small against a flood's cost; the own result's hiding, a flag set 4.5 s on, is left out). The rate
// leaves the settle times out. The home figure has no delayed work and is measured as before.
// With --transport polling the server allows HTTP long-polling alone, and both clients use it.
//   node bench/socket_flood.js [--client PATH] [--count N] [--runs N] [--at-table] [--transport polling] [--json]
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : def;
};
const clientBin = opt('--client', path.join(root, 'build/release/kalvo-tenri'));
const count = Number(opt('--count', 100000));
const runs = Number(opt('--runs', 3));
const atTable = args.includes('--at-table');
const transport = opt('--transport', 'websocket');
const TICK = 100; // USER_HZ: /proc times are in 1/100 s
const PAIRS = 5; // at a table: readings of each side for the flatness figure
const SETTLE_MS = 2500; // at a table: longer than the longest delayed work a message starts (2 s)

function startServer() {
  return new Promise((resolve, reject) => {
    const only = transport === 'polling' ? ['--transports', 'polling'] : [];
    const proc = spawn('node', ['server.js', '--port', '0', '--seed', '1', ...only], {
      cwd: path.join(root, 'devserver'),
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let buf = '';
    proc.stdout.on('data', (d) => {
      buf += d;
      const m = buf.match(/listening (http:\/\/\S+)/);
      if (m && !proc.base) {
        proc.base = m[1].endsWith('/') ? m[1] : m[1] + '/';
        resolve(proc);
      }
    });
    proc.on('exit', () => reject(new Error('server ended')));
  });
}

function post(base, p, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(base + p, { method: 'POST', headers: { 'content-type': 'application/json' } }, (res) => {
      let s = '';
      res.on('data', (d) => (s += d));
      res.on('end', () => resolve({ status: res.statusCode, body: s }));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

function median(xs) {
  return xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
}

// CPU seconds of every thread, to the nanosecond (the scheduler's own account); the tick count of /proc/PID/stat
// is 10 ms coarse, a tenth of a whole run here.
function cpuSeconds(pid) {
  let ns = 0;
  try {
    for (const t of fs.readdirSync(`/proc/${pid}/task`))
      ns += Number(fs.readFileSync(`/proc/${pid}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
    return ns / 1e9;
  } catch {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / TICK;
  }
}

function procStats(pid) {
  const cpu = cpuSeconds(pid);
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const hwm = Number((status.match(/VmHWM:\s+(\d+)/) || [0, 0])[1]) * 1024;
  return { cpu, hwm };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(pred, seconds, what) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await pred()) return;
    await sleep(20);
  }
  throw new Error('timed out waiting for ' + what);
}

// One of our clients: signed in as a remembered guest, at home (or at a table with --at-table), every inbound
// message decoded and dispatched.
async function startOurs(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-bench-'));
  const settings = { isLoginWithSaved: 'GSP' };
  if (transport === 'polling') settings.SocketIO_Transports = 'polling';
  fs.writeFileSync(path.join(profile, 'settings.json'), JSON.stringify(settings));
  const log = path.join(profile, 'client.log');
  const proc = spawn(clientBin, ['--headless', '--server', base, '--profile', profile, '--script', '-', '--log', log], {
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  let out = '';
  proc.stdout.on('data', (d) => (out += d));
  const command = async (line) => {
    const before = out.length;
    proc.stdin.write(line + '\n');
    await until(() => /(^|\n)(ok|error[^\n]*)\n/.test(out.slice(before)), 30, line);
    return out.slice(before);
  };
  if (!/ok/.test(await command('until Home 20'))) throw new Error('our client did not reach home');
  // At a table the handlers would also animate every card and coin of the flood (bench_table_frame measures
  // that); at home each message is received, decoded, logged and dispatched, and its handler stops.
  if (atTable) {
    await command('press Play_Now');
    if (!/ok/.test(await command('until Game 20'))) throw new Error('our client did not reach a table');
  }
  const state = JSON.parse((await command('state')).split('\n')[0]);
  // One flood; resolves when the dispatcher has logged its FLOOD_END (the last line it writes for it).
  const flood = async (n) => {
    const from = fs.statSync(log).size;
    const answer = post(base, 'debug/flood', { user_id: state._id, count: n });
    await until(() => {
      try {
        const fd = fs.openSync(log, 'r');
        const size = fs.fstatSync(fd).size;
        const start = Math.max(from, size - 4096);
        const tail = Buffer.alloc(size - start);
        fs.readSync(fd, tail, 0, tail.length, start);
        fs.closeSync(fd);
        return tail.toString().includes('FLOOD_END');
      } catch {
        return false;
      }
    }, 300, 'our client to take the flood');
    await answer;
  };
  // At a table: the CPU per message of a flood and its delayed work.
  const cost = async (n) => {
    const a = cpuSeconds(proc.pid);
    await flood(n);
    await sleep(SETTLE_MS);
    return (cpuSeconds(proc.pid) - a) / n;
  };
  const quit = async () => {
    proc.stdin.write('quit\n');
    await new Promise((r) => proc.on('exit', r));
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { pid: proc.pid, flood, cost, quit };
}

async function runOurs(base) {
  const ours = await startOurs(base);
  const tenth = Math.round(count / 10);
  const start = procStats(ours.pid);
  const t0 = process.hrtime.bigint();
  if (atTable) {
    await ours.flood(count);
    await sleep(SETTLE_MS);
  } else {
    await ours.flood(count);
  }
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9 - (atTable ? SETTLE_MS / 1000 : 0);
  const end = procStats(ours.pid);
  let flat = null;
  if (atTable) {
    // The same readings of a second client that has had one tenth, alternating with those of the first, so
    // that a slow spell of the machine falls on both sides alike.
    const fresh = await startOurs(base);
    await fresh.cost(tenth);
    const late = [], early = [];
    for (let i = 0; i < PAIRS; i++) {
      late.push(await ours.cost(tenth));
      early.push(await fresh.cost(tenth));
    }
    flat = Math.min(...late) / Math.min(...early);
    await fresh.quit();
  }
  await ours.quit();
  return { cpu: end.cpu - start.cpu, seconds, hwm: end.hwm, flat };
}

// The JS peers in Node: socket.io-client, each message parsed, its code read, logged and dispatched by code.
// The fair peer logs what ours logs, the same line with the message's own text, into a file through a 64 KiB
// buffer written out when full and once a frame (16 ms), as ours does. The old peer re-serialises each message
// with JSON.stringify and logs it with one unbuffered console.error call: more work than ours does, kept as a
// second line to compare with earlier figures.
async function runJs(base, fair) {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kt-bench-js-')), 'client.log');
  const script = `
    const fs = require('node:fs');
    const { io } = require(${JSON.stringify(path.join(root, 'devserver/node_modules/socket.io-client'))});
    const fair = ${fair};
    const out = fs.openSync(${JSON.stringify(log)}, 'a');
    let pending = '';
    const flush = () => { if (pending.length) { fs.writeSync(out, pending); pending = ''; } };
    if (fair) setInterval(flush, 16).unref();
    const handlers = {};
    let n = 0, me = null, joined = false, start = 0, raw = '';
    for (const c of ['TC','SB','GSM','NU','GST','BIDCARD','FBST','SBST','WIN']) handlers[c] = (e) => { n++; };
    const url = process.argv[1];
    const s = io(url, { transports: [${JSON.stringify(transport)}] });
    // The text of each message as it came (2["res",{...}]), for the log line.
    if (fair) s.io.on('open', () => s.io.engine.on('packet', (p) => { if (p.type === 'message') raw = p.data; }));
    s.on('connect', () => s.emit('req', { en: 'GSP', data: { sno: 'bench-js-' + process.pid, det: 'android', ver: '0.1.0', ult: 'guest' } }));
    s.on('res', (e) => {
      const code = String(e.en).replace(/^"+|"+$/g, '');
      if (fair) {
        pending += '<color=red>Receive : </color>' + code + ' : ' + raw.slice(8, -1) + '\\n';
        if (pending.length >= 65536) flush();
      } else {
        console.error('Receive : ' + code + ' : ' + JSON.stringify(e));
      }
      if (code === 'GSP') { me = e.data._id; s.emit('req', { en: 'JT', data: { user_id: me, tt: 'DJ', is_private: 0 } }); return; }
      if (code === 'JT' && !joined) {
        joined = true;
        const c = process.cpuUsage();
        start = (c.user + c.system) / 1e6;
        process.stdout.write(JSON.stringify({ id: me }) + '\\n');
        return;
      }
      if (code === 'FLOOD_END') {
        flush();
        // Its own figures: once the socket closes the process ends, and /proc no longer has them.
        const u = process.resourceUsage();
        const c = process.cpuUsage();
        process.stdout.write(JSON.stringify({ done: true, n, cpu: (c.user + c.system) / 1e6 - start, maxRSS: u.maxRSS * 1024 }) + '\\n');
        s.close();
        return;
      }
      const h = handlers[code];
      if (h) h(e);
    });`;
  const info = await startServerInfo(base);
  try {
    return await runPeer(base, 'node', ['-e', script, `${info.proto}://${info.host}:${info.port}`], 'the JS client');
  } finally {
    fs.rmSync(path.dirname(log), { recursive: true, force: true });
  }
}

// The raw-socket floor (bench/peers/socket_floor.c): reads and frames the flood and does nothing else.
async function runFloor(base, bin) {
  const info = await startServerInfo(base);
  return runPeer(base, bin, [info.host, String(info.port)], 'the raw-socket floor');
}

// A peer that prints {"id"} once seated and {"done", "cpu", "maxRSS"} after the flood's last message.
async function runPeer(base, cmd, argv, what) {
  const proc = spawn(cmd, argv, { stdio: ['ignore', 'pipe', fs.openSync('/dev/null', 'w')] });
  let out = '';
  proc.stdout.on('data', (d) => (out += d));
  try {
    await until(() => /"id"/.test(out), 20, what + ' to sign in');
    const id = JSON.parse(out.split('\n')[0]).id;
    const t0 = process.hrtime.bigint();
    const answer = await post(base, 'debug/flood', { user_id: id, count });
    if (answer.status !== 200) throw new Error(`the flood to ${what} was refused: ${answer.body}`);
    await until(() => /"done"/.test(out), 300, what + ' to take the flood');
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
    const done = JSON.parse(out.split('\n').find((l) => l.includes('"done"')));
    return { cpu: done.cpu, seconds, hwm: done.maxRSS };
  } finally {
    proc.kill();
  }
}

function buildFloor() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-bench-floor-'));
  const bin = path.join(dir, 'socket_floor');
  const cc = require('node:child_process').spawnSync('cc', ['-O2', '-o', bin, path.join(__dirname, 'peers/socket_floor.c')], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  if (cc.status !== 0) throw new Error('the raw-socket floor did not build: ' + String(cc.stderr).split('\n')[0]);
  return { bin, dir };
}

async function startServerInfo(base) {
  const r = await new Promise((resolve, reject) => {
    http.get(base + 'chooseServer/android/0.1.0', (res) => {
      let s = '';
      res.on('data', (d) => (s += d));
      res.on('end', () => resolve(JSON.parse(s)));
    }).on('error', reject);
  });
  return r.info;
}

(async () => {
  if (!fs.existsSync(clientBin)) {
    console.error(`no client at ${clientBin}: build it first (./play builds build/release)`);
    process.exit(2);
  }
  const floor = buildFloor();
  const server = await startServer();
  const results = { ours: [], fair: [], old: [], floor: [] };
  try {
    for (let i = 0; i < runs; i++) {
      results.ours.push(await runOurs(server.base));
      results.fair.push(await runJs(server.base, true));
      results.old.push(await runJs(server.base, false));
      // The floor speaks WebSocket only: a server that allows long-polling alone has none.
      if (transport !== 'polling') results.floor.push(await runFloor(server.base, floor.bin));
    }
  } finally {
    server.kill();
    fs.rmSync(floor.dir, { recursive: true, force: true });
  }
  const row = (name, rs) => {
    const cpu = median(rs.map((r) => (r.cpu / count) * 1000));
    const rate = median(rs.map((r) => count / r.seconds));
    const rss = Math.max(...rs.map((r) => r.hwm));
    console.log(`${name.padEnd(34)} cpu ${(cpu * 1000).toFixed(3)} ms/1000 msgs   rate ${Math.round(rate)} msgs/s   peak RSS ${(rss / 1048576).toFixed(1)} MiB`);
    return { cpu, rate, rss };
  };
  console.log(`${count} "res" events, ${runs} runs each, alternating (median CPU and rate, highest peak RSS)`);
  const a = row('kalvo-tenri (C++)', results.ours);
  const b = row('JS peer, fair (socket.io-client)', results.fair);
  const o = row('socket.io-client (JS, old peer)', results.old);
  const f = results.floor.length ? row('raw-socket floor (C)', results.floor) : null;
  const each = results.ours.map((r, i) => (r.cpu / results.fair[i].cpu).toFixed(3)).join(', ');
  console.log(`CPU ratio of each run (ours against the fair JS peer's run after it): ${each}`);
  const target = atTable ? 0.2 : 0.06;
  const rssTarget = atTable ? 'target <= 0.25' : 'target <= 0.15';
  const floorTarget = atTable ? 'no target at a table' : 'target <= 5';
  const line = `ratios: CPU per message ${(a.cpu / b.cpu).toFixed(3)} (target <= ${target}), ` +
    `peak RSS ${(a.rss / b.rss).toFixed(3)} (${rssTarget}), ` +
    (f ? `floor ${(a.cpu / f.cpu).toFixed(1)}x (${floorTarget}), ` : 'floor not measured (no WebSocket), ') +
    `old peer ${(a.cpu / o.cpu).toFixed(3)}`;
  if (atTable) {
    const flats = results.ours.map((r) => r.flat.toFixed(2));
    console.log(`cost per message after ${count} against after ${Math.round(count / 10)} (least of ${PAIRS} tenths each, in turn): ${flats.join(', ')} (target <= 1.2)`);
  }
  if (args.includes('--json'))
    console.log(JSON.stringify({ ...results, count, atTable }));
  console.log(line);
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
