'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serverFor, Client, account } = require('../testing/harness');
const { Accounts, MAX_REWARD_PER_HOUR, START_CHIPS } = require('../lib/accounts');

function clockedAccounts(options = {}) {
  const clock = { t: Date.UTC(2024, 4, 1, 12) };
  const logs = [];
  const accounts = new Accounts({ log: (l) => logs.push(l), now: () => clock.t, ...options });
  return { accounts, clock, logs };
}

test('reward chips are capped per account and hour', () => {
  const { accounts, clock } = clockedAccounts();
  const a = accounts.createGuest('reward-a');
  const b = accounts.createGuest('reward-b');
  let granted = 0;
  for (let i = 0; i < 100; i++) if (accounts.reward(a, 100)) granted += 100;
  assert.equal(granted, MAX_REWARD_PER_HOUR);
  assert.equal(a.chips, START_CHIPS + MAX_REWARD_PER_HOUR);
  assert.ok(accounts.reward(b, 100), 'another account has its own cap');
  clock.t += 30 * 60000;
  assert.equal(accounts.reward(a, 100), false, 'still within the hour');
  clock.t += 30 * 60000 + 1;
  assert.ok(accounts.reward(a, 100), 'an hour later');
});

test('a full server evicts only a guest that never played, else refuses', () => {
  const { accounts, clock } = clockedAccounts({ maxAccounts: 3 });
  const conn = () => ({});
  const played = accounts.createGuest('played');
  played.gp = 1;
  played.chips = START_CHIPS - 500;
  const rich = accounts.createGuest('rich');
  rich.chips = START_CHIPS + 500; // a collected bonus, never played
  clock.t += 1000;
  const idle = accounts.createGuest('idle');
  // The oldest are protected; the unplayed guest makes room.
  assert.equal(accounts.mayCreate(conn()), null);
  assert.equal(accounts.get(idle._id), null);
  assert.ok(accounts.get(played._id) && accounts.get(rich._id));
  accounts.createGuest('newer').gp = 2;
  assert.equal(accounts.mayCreate(conn()), 'The server is full. Try again later.');
  assert.equal(accounts.byId.size, 3);
});

test('account creation is capped per connection and per minute', () => {
  const { accounts, clock } = clockedAccounts();
  const one = {};
  for (let i = 0; i < 3; i++) {
    assert.equal(accounts.mayCreate(one), null);
    accounts.noteCreated(one);
  }
  assert.match(accounts.mayCreate(one), /this connection/);
  for (let i = 0; i < 597; i++) accounts.noteCreated({});
  assert.match(accounts.mayCreate({}), /in a minute/);
  clock.t += 60001;
  assert.equal(accounts.mayCreate({}), null);
});

test('the journal is replayed at start: the newest line of an account wins, a torn line is skipped', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-journal-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const statePath = path.join(dir, 'state.json');
  const first = new Accounts({ log: () => {}, statePath });
  const a = first.createGuest('journal-a');
  first.save(); // folds the journal into the state file; the journal starts again from a copy of every account
  const copy = fs.readFileSync(`${statePath}.journal`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(copy.map((e) => e.a._id), [a._id]);
  a.chips = 7000;
  first.journal([a]);
  a.chips = 8000;
  first.journal([a]);
  const b = first.createGuest('journal-b');
  fs.appendFileSync(`${statePath}.journal`, '{"seq":99,"a":{"_id":"'); // killed mid-write

  const logs = [];
  const second = new Accounts({ log: (l) => logs.push(l), statePath });
  second.load();
  assert.equal(second.get(a._id).chips, 8000);
  assert.equal(second.get(b._id).chips, START_CHIPS);
  assert.equal(second.bySno.get('journal-b'), second.get(b._id));
  assert.ok(logs.some((l) => /1 unreadable journal lines/.test(l)));
  assert.ok(second.nextUserNumber > b.userID);
});

// The bounds leave room for the buckets refilling (1 a second) while a slow machine sends.
test('flood limits hold one socket back and leave the others served', async (t) => {
  const { server, clients, guest } = await serverFor(t);
  const flooder = await guest('flood-a');
  const other = await guest('flood-b');
  for (const c of [flooder, other]) await c.ask('JT', { user_id: c.id, tt: 'TJ', is_private: 0, tbl_id: 'T1' });
  const floodLines = () => server.logs.filter((l) => l.includes(flooder.account.uid) && /flood limit/.test(l)).length;

  await t.test('a chat flood reaches the table a few lines at most', async () => {
    for (let i = 0; i < 500; i++) flooder.send('GSM', { user_id: flooder.id, roomId: 'T1', sender_name: 'x', type: 2, msg: `line ${i}`, to: '' });
    await flooder.fence();
    await other.fence();
    const got = other.inbox.filter((m) => m.en === 'GSM' && m.data.sender_name === flooder.account.un).length;
    assert.ok(got >= 1 && got <= 15, `${got} chat lines reached the other player`);
    assert.equal(floodLines(), 1, 'one log line per socket and minute');
  });

  await t.test('a notification flood to one target keeps a few', async () => {
    for (let i = 0; i < 500; i++) flooder.send('SM', { user_id: flooder.id, other_id: other.account.uid, msg: `note ${i}` });
    await flooder.fence();
    const notes = (await account(server, other)).notifications;
    assert.ok(notes >= 1 && notes <= 15, `${notes} notifications kept`);
  });

  await t.test('a leaderboard flood is answered a few times; another player is answered at once', async () => {
    for (let i = 0; i < 500; i++) flooder.send('LB', { user_id: flooder.id, ip: '', ltime: 2, ltype: 1, tIds: [] });
    const answer = await other.ask('LB', { user_id: other.id, ip: '', ltime: 2, ltype: 1, tIds: [] }, { timeout: 1000 });
    assert.ok(Array.isArray(answer.data));
    await flooder.fence();
    const answered = flooder.inbox.filter((m) => m.en === 'LB').length;
    assert.ok(answered >= 1 && answered <= 12, `${answered} leaderboards for the flooder`);
    assert.equal(floodLines(), 1, 'still one line within the minute');
  });

  await t.test('one connection cannot make accounts without end', async () => {
    const c = new Client(server.url);
    clients.push(c);
    await c.connected();
    const answers = [];
    for (let i = 0; i < 4; i++) answers.push(await c.ask('GSP', { sno: `flood-new-${i}`, det: 'android', ver: '1.0.0', ult: 'guest' }));
    assert.ok(answers.slice(0, 3).every((a) => a.data && a.data.chips === START_CHIPS));
    assert.deepEqual(answers[3], { en: 'GSP', Message: 'Too many new accounts from this connection.' });
  });
});

test('reward chips over the hourly cap are refused with a message and the balance', async (t) => {
  const { guest } = await serverFor(t, { limits: { URC: { rate: 100, burst: 100 } } });
  const c = await guest('flood-reward');
  let last;
  for (let i = 0; i <= MAX_REWARD_PER_HOUR / 100; i++) last = await c.ask('URC', { user_id: c.id, rc: 100 });
  assert.equal(last.chips, START_CHIPS + MAX_REWARD_PER_HOUR);
  assert.match(last.Message, /this hour/);
});

test('a record that cannot be read is set aside with a log line and the other accounts start', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-records-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const statePath = path.join(dir, 'state.json');
  const first = new Accounts({ log: () => {}, statePath });
  const good = first.createGuest('records-good');
  const bad = first.createGuest('records-bad');
  first.save();
  const doc = JSON.parse(fs.readFileSync(statePath, 'utf8'));
  const broken = [['friends', 5], ['history', 'lots'], ['bonus', [1]], ['blocks', { a: 1 }]];
  for (const [member, value] of broken) {
    doc.accounts.find((r) => r._id === bad._id)[member] = value;
    fs.writeFileSync(statePath, JSON.stringify(doc));
    fs.writeFileSync(`${statePath}.journal`, ''); // only the state file speaks
    fs.rmSync(`${statePath}.set-aside`, { force: true });
    const logs = [];
    const second = new Accounts({ log: (l) => logs.push(l), statePath });
    second.load();
    assert.ok(second.get(good._id), member);
    assert.equal(second.get(bad._id), null, member);
    assert.ok(logs.some((l) => l.includes(bad._id) && l.includes(`"${member}"`) && l.includes('set aside')), `${member}: ${logs}`);
    const aside = fs.readFileSync(`${statePath}.set-aside`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    assert.deepEqual(aside.map((r) => r._id), [bad._id], member);
    // The next save leaves it out, so the start after that is clean.
    second.save();
    const third = [];
    new Accounts({ log: (l) => third.push(l), statePath }).load();
    assert.ok(!third.some((l) => l.includes('set aside')), member);
    doc.accounts.find((r) => r._id === bad._id)[member] = undefined;
  }
});
