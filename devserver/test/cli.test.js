'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { Client } = require('../testing/harness');
const { START_CHIPS } = require('../lib/accounts');

const SERVER = path.join(__dirname, '..', 'server.js');

// Runs the server as a child; resolves once it printed its listening line.
function run(args, t) {
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  t.after(() => child.kill('SIGKILL'));
  let buffered = '';
  const listening = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      buffered += d;
      let i;
      while ((i = buffered.indexOf('\n')) >= 0) {
        lines.push(buffered.slice(0, i));
        buffered = buffered.slice(i + 1);
        if (lines.length === 1) resolve(lines[0]);
      }
    });
    exited.then(({ code }) => reject(new Error(`exited ${code}: ${stderr}`)));
  });
  return { child, lines, listening, exited, stderr: () => stderr };
}

async function until(cond, ms, what) {
  const end = Date.now() + ms;
  while (!cond()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

test('the command line: listening line, deal lines, repeatable seeds', { timeout: 30000 }, async (t) => {
  const a = run(['--port', '0', '--fast', '--seed', '1'], t);
  const b = run(['--port', '0', '--fast', '--seed', '1'], t);
  const first = await a.listening;
  assert.match(first, /^listening http:\/\/127\.0\.0\.1:\d+\/$/);
  await b.listening;
  // Every line after the first is a deal line; each table's deals repeat with the seed.
  const byTable = (run) => {
    const out = {};
    for (const l of run.lines.slice(1)) {
      assert.match(l, /^deal table=T\d bid=(A|[2-9]|10|J|Q|K)[schd] winner=(Andar|Bahar) cards=\d+$/);
      const table = /table=(\S+)/.exec(l)[1];
      (out[table] = out[table] || []).push(l);
    }
    return out;
  };
  await until(() => Object.keys(byTable(a)).length >= 4 && Object.keys(byTable(b)).length >= 4, 15000, 'deals at four tables');
  const ta = byTable(a);
  const tb = byTable(b);
  const both = Object.keys(ta).filter((table) => tb[table]);
  assert.ok(both.length >= 2);
  for (const table of both) assert.equal(ta[table][0], tb[table][0], table);
  a.child.kill('SIGTERM');
  assert.deepEqual(await a.exited, { code: 0, signal: null });
});

test('the command line refuses unknown arguments', async (t) => {
  const r = run(['--colour', 'blue'], t);
  await assert.rejects(r.listening);
  assert.equal((await r.exited).code, 2);
  assert.match(r.stderr(), /usage:/);
});

test('--state keeps accounts across a restart', { timeout: 20000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-state-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const session = async (fn) => {
    const s = run(['--port', '0', '--fast', '--state', file], t);
    const url = (await s.listening).replace(/^listening /, '');
    const c = new Client(url);
    try {
      return await fn(c);
    } finally {
      c.close();
      s.child.kill('SIGTERM');
      assert.equal((await s.exited).code, 0, s.stderr());
    }
  };
  const before = await session(async (c) => {
    await c.guest('state-device');
    await c.ask('EUN', { user_id: c.id, un: 'Keeper' });
    const reward = await c.ask('URC', { user_id: c.id, rc: 100 });
    return { id: c.id, chips: reward.chips };
  });
  assert.ok(fs.existsSync(file));
  const after = await session(async (c) => (await c.guest('state-device')).data);
  assert.deepEqual([after._id, after.un, after.chips], [before.id, 'Keeper', before.chips]);

  // A state file cut short is set aside and the accounts come back from the journal.
  const whole = fs.readFileSync(file, 'utf8');
  fs.writeFileSync(file, whole.slice(0, Math.floor(whole.length / 2)));
  const recovered = await session(async (c) => (await c.guest('state-device')).data);
  assert.deepEqual([recovered._id, recovered.un, recovered.chips], [before.id, 'Keeper', before.chips]);
  assert.ok(fs.readdirSync(dir).some((f) => f.startsWith('state.json.corrupt-')));

  // With neither, the server starts empty.
  fs.writeFileSync(file, '{ not json');
  fs.writeFileSync(`${file}.journal`, '');
  const fresh = await session(async (c) => (await c.guest('state-device')).data);
  assert.notEqual(fresh._id, before.id);
});

// A server on a state file of its own for test t; start() runs it with a guest of device sno signed in.
function statefulServer(t, prefix, sno) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  return async () => {
    const s = run(['--port', '0', '--fast', '--state', file], t);
    const c = new Client((await s.listening).replace(/^listening /, ''));
    t.after(() => c.close());
    await c.guest(sno);
    return { s, c };
  };
}

test('a finished deal survives a SIGKILL right after it is announced', { timeout: 30000 }, async (t) => {
  const start = statefulServer(t, 'kt-kill-', 'kill-device');
  const { s, c } = await start();
  const jt = await c.ask('JT', { user_id: c.id, tt: 'TJ', is_private: 0, tbl_id: 'T1' });
  const slot = jt.data.players.find((p) => p.uid === c.id).slot;
  // Bet in the first window of a deal the player takes part in, and wait for its result.
  let line = null;
  while (!line) {
    await c.next('FBST', { timeout: 10000 });
    c.send('SB', { user_id: c.id, roomId: 'T1', bidType: 0, bidAmount: 100 });
    const win = await c.next('WIN', { timeout: 10000 });
    line = win.data.winnerInfo.find((l) => l.slot === slot);
  }
  s.child.kill('SIGKILL');
  assert.equal((await s.exited).signal, 'SIGKILL');
  const expected = START_CHIPS - 100 + line.winAmount;

  const again = await start();
  assert.equal(again.c.account.chips, expected);
  const history = (await again.c.ask('CH', { user_id: again.c.id })).data;
  assert.match(history[0].msg, /^(Won|Lost) at Lotus$/);
  again.s.child.kill('SIGTERM');
  assert.equal((await again.s.exited).code, 0);
});

test('a SIGKILL with stakes open loses none of them: the unfinished deal gives them back at start', { timeout: 30000 }, async (t) => {
  const start = statefulServer(t, 'kt-kill-open-', 'kill-open-device');
  const { s, c } = await start();
  const jt = await c.ask('JT', { user_id: c.id, tt: 'TJ', is_private: 0, tbl_id: 'T1' });
  const slot = jt.data.players.find((p) => p.uid === c.id).slot;
  await c.next('FBST', { timeout: 10000 });
  c.send('SB', { user_id: c.id, roomId: 'T1', bidType: 1, bidAmount: 300 });
  // The stake is announced, so it is kept; the server dies before the deal ends.
  await c.next('SB', { timeout: 5000, filter: (m) => m.data.slot === slot });
  s.child.kill('SIGKILL');
  assert.equal((await s.exited).signal, 'SIGKILL');
  assert.equal(c.has('WIN'), false, 'the deal ended before the kill');

  const again = await start();
  assert.equal(again.c.account.chips, START_CHIPS, 'the open stake came back');
  const history = (await again.c.ask('CH', { user_id: again.c.id })).data;
  assert.equal(history[0].msg, 'Stake back: the deal did not finish');
  assert.equal(history[0].chips, 300);
  again.s.child.kill('SIGTERM');
  assert.equal((await again.s.exited).code, 0);
  // Given back once: a later start finds nothing open.
  const third = await start();
  assert.equal(third.c.account.chips, START_CHIPS);
  third.s.child.kill('SIGTERM');
  await third.s.exited;
});
