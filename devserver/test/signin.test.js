'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, Client, guestClient, account } = require('../testing/harness');

test('sign-in and the binding of sockets to accounts', async (t) => {
  const server = await startTestServer();
  const clients = [];
  const open = (c) => (clients.push(c), c);
  t.after(async () => {
    for (const c of clients) c.close();
    await server.close();
  });

  await t.test('a guest sign-in answers the account, the catalogue and no rejoin', async () => {
    const a = open(new Client(server.url));
    const answer = await a.guest('device-guest-1');
    assert.equal(answer.IR, false);
    const d = answer.data;
    for (const k of ['_id', 'un', 'uid', 'userID', 'pp', 'roomId']) assert.equal(typeof d[k], 'string', k);
    assert.equal(d.is_robot, false);
    assert.ok(Number.isInteger(d.chips) && d.chips > 0);
    assert.ok(Number.isInteger(d.coins));
    assert.deepEqual(d.result, { gp: 0, gw: 0 });
    assert.equal(d.roomId, '');
    assert.match(d.pp, /^\//);
    const boots = answer.gameTableInfo.map((x) => x.tblbet_value);
    assert.ok(answer.gameTableInfo.length >= 5);
    assert.equal(Math.min(...boots), 10);
    assert.equal(Math.max(...boots), 1000);
    for (const row of answer.gameTableInfo) {
      assert.equal(typeof row._id, 'string');
      assert.equal(typeof row.tblname, 'string');
    }
    const pong = new Promise((resolve) => a.socket.once('pong', resolve));
    a.socket.emit('ping');
    await pong;
  });

  await t.test('the same device signs in to the same account and the older connection is logged out', async () => {
    const first = open(await guestClient(server, 'device-guest-2'));
    const second = open(new Client(server.url));
    const again = await second.guest('device-guest-2');
    assert.equal(again.data._id, first.id);
    await first.next('logout');
    // The logged-out connection no longer speaks for the account.
    first.send('EUN', { user_id: first.id, un: 'Hijack' });
    await second.fence();
    assert.equal((await account(server, second)).un, again.data.un);
  });

  await t.test('a user_id that is not the connection\'s own is refused', async () => {
    const a = open(await guestClient(server, 'device-a'));
    const b = open(await guestClient(server, 'device-b'));
    const stranger = open(new Client(server.url));
    await stranger.connected();
    const cases = [
      ['a signed-in socket naming another account', a, { user_id: b.id, un: 'Mallory' }],
      ['an unsigned socket naming an account that is connected', stranger, { user_id: b.id, un: 'Mallory' }],
      ['a request without user_id', a, { un: 'Mallory' }],
    ];
    for (const [what, from, data] of cases) {
      from.send('EUN', data);
      from.send('URC', { ...data, rc: 100 });
    }
    await a.fence();
    await b.fence();
    const bNow = await account(server, b);
    assert.equal(bNow.un, b.account.un, 'name unchanged');
    assert.equal(bNow.chips, b.account.chips, 'chips unchanged');
    assert.equal(a.has('EUN') || a.has('URC') || stranger.has('EUN'), false, 'refusals get no answer');
    assert.ok(server.logs.some((l) => l.includes('not this connection\'s account')), cases[0][0]);
    assert.ok(server.logs.some((l) => l.includes('connected elsewhere')), cases[1][0]);
    assert.ok(server.logs.some((l) => l.includes('missing "user_id"')), cases[2][0]);
    // No log line carries an account's credential.
    for (const line of server.logs) {
      assert.ok(!line.includes(a.id) && !line.includes(b.id), line);
    }
  });

  await t.test('after a reconnection the first request binds the socket to its account', async () => {
    const a = open(await guestClient(server, 'device-c'));
    const other = open(await guestClient(server, 'device-d'));
    a.close();
    await new Promise((r) => setTimeout(r, 100));
    const back = open(new Client(server.url));
    await back.connected();
    back.id = a.id;
    const nc = await back.ask('NC', { user_id: a.id });
    assert.equal(nc.urmsg, 0);
    // Bound now: another account's id is refused on it.
    back.send('URC', { user_id: other.id, rc: 100 });
    await back.fence();
    assert.equal((await account(server, other)).chips, other.account.chips);
  });

  await t.test('Facebook sign-in on a guest connection keeps the guest account', async () => {
    const token = async (user) => (await (await fetch(new URL(`/fb/token?user=${user}`, server.url))).json()).access_token;
    const c = open(await guestClient(server, 'device-fb'));
    const reward = await c.ask('URC', { user_id: c.id, rc: 100 });
    const tpsp = (sno, extra = {}) => ({ sno, tId: '100000000000001', un: 'Alice', det: 'android', ver: '1.0.0', ult: 'fb', pp: '/avatars/4.png', email: 'alice@example.test', ...extra });
    const linked = await c.ask('TPSP', tpsp('device-fb', { fb_token: await token('alice') }));
    assert.equal(linked.data._id, c.id);
    assert.equal(linked.data.chips, reward.chips);
    assert.equal(linked.data.un, 'Alice');
    assert.equal(linked.data.pp, '/avatars/4.png');
    // The device that proved it signs in again from its saved settings, without a token.
    const back = open(new Client(server.url));
    await back.connected();
    assert.ok(linked.secret, 'the proven device is handed a secret');
    const again = await back.ask('TPSP', tpsp('device-fb', { pp: 'http://elsewhere.example/x.png', secret: linked.secret }));
    assert.equal(again.data._id, c.id);
    assert.equal(again.data.pp, '/avatars/4.png', 'a foreign picture address is not taken');
    // The device id without its secret, as a recording held it, is no proof.
    for (const secret of [undefined, '', 'x'.repeat(32)]) {
      const r = open(new Client(server.url));
      await r.connected();
      r.send('TPSP', tpsp('device-fb', { secret }));
      assert.equal((await r.next('logout')).en, 'logout', String(secret));
    }
    // Any other device needs a token of this user: the id alone, or another user's token, takes over nothing.
    for (const [what, extra] of [['no token', {}], ['another user\'s token', { fb_token: await token('bruno') }],
      ['a made-up token', { fb_token: 'f'.repeat(48) }], ['a token that is not text', { fb_token: { $ne: 1 } }]]) {
      const d = open(new Client(server.url));
      await d.connected();
      d.send('TPSP', tpsp('other-device', extra));
      assert.equal((await d.next('logout')).en, 'logout', what);
      assert.equal(d.has('TPSP'), false, what);
    }
    assert.ok(server.logs.some((l) => l.includes('TPSP with no access token') && l.includes('refused')));
    // With a token of its own the other device is let in, and is trusted from then on.
    const e = open(new Client(server.url));
    await e.connected();
    assert.equal((await e.ask('TPSP', tpsp('other-device', { fb_token: await token('alice') }))).data._id, c.id);
    // The device now signs in as a fresh guest.
    const g = open(await guestClient(server, 'device-fb'));
    assert.notEqual(g.id, c.id);
  });

  await t.test('malformed requests are logged and ignored; the connection keeps working', async () => {
    const c = open(await guestClient(server, 'device-garbage'));
    const before = server.logs.length;
    const garbage = [
      null, 42, 'not json', [], {}, { en: 7 }, { en: 'JT' }, { en: 'JT', data: null }, { en: 'JT', data: [] },
      { en: '__proto__', data: { user_id: c.id } }, { en: 'hasOwnProperty', data: { user_id: c.id } },
      { en: 'GSP', data: { sno: { x: 1 } } }, { en: 'TPSP', data: { tId: '../../etc' } },
      { en: 'JT', data: { user_id: c.id, tt: 'TJ', tbl_id: { $ne: 1 } } },
      { en: 'SB', data: { user_id: c.id, roomId: {}, bidType: 'x', bidAmount: -1 } },
      { en: 'FL', data: { user_id: c.id, tIds: 'everyone' } },
      { en: 'IF', data: { user_id: c.id, ifsids: [1, {}, null], roomId: 'T1', bootvalue: 1e9 } },
      { en: 'LB', data: { user_id: c.id, ltime: 9, ltype: 2, tIds: [] } },
      { en: 'EUN', data: { user_id: c.id, un: 'x'.repeat(10000) } },
      { en: 'GSM', data: { user_id: c.id, roomId: 'T1', type: 2, msg: '' } },
      { en: 'RN', data: { user_id: c.id, noti_id: 12 } },
      { en: 'AFR', data: { user_id: c.id, other_id: 'nobody', IA: 'yes' } },
      { en: 'URC', data: { user_id: c.id, rc: 1e12 } },
    ];
    for (const msg of garbage) c.socket.emit('req', msg);
    c.socket.emit('something-else', { en: 'GSP' });
    await c.fence();
    assert.ok(server.logs.length - before >= garbage.length - 2, 'each bad request leaves a log line');
    const me = await account(server, c);
    assert.equal(me.chips, c.account.chips);
    assert.equal(me.un, c.account.un, 'an over-long name is not taken');
  });
});
