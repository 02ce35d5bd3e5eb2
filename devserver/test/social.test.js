'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, Client, guestClient, postJson, fbToken } = require('../testing/harness');

const ALICE = '100000000000001';
const BRUNO = '100000000000002'; // Alice's friend
const ESHA = '100000000000005'; // not Alice's friend

test('friends, profiles, invitations and messages', async (t) => {
  const server = await startTestServer();
  const clients = [];
  const open = (c) => (clients.push(c), c);
  t.after(async () => {
    for (const c of clients) c.close();
    await server.close();
  });
  const who = (c) => ({ user_id: c.id, user_uid: c.account.uid });
  const about = (c, other) => ({ ...who(c), other_id: other.account.uid, other_uid: other.account.uid });
  const profile = async (c, other) => (await c.ask('UP', { user_id: c.id, user_uid: c.account.uid, other_id: other.account.uid, roomId: '' })).data;
  const friendList = async (c, tIds = [], flt = 1) => c.ask('FL', { ...who(c), tIds, flt });

  const a = open(await guestClient(server, 'social-a'));
  const b = open(await guestClient(server, 'social-b'));

  await t.test('a friend request, seen in the requests list and accepted, makes both friends', async () => {
    a.send('SFR', { ...about(a, b), is_robot: false });
    assert.equal((await profile(a, b)).isAccept, '1');
    assert.equal((await profile(b, a)).isAccept, '2');
    const requests = await b.ask('LFR', { user_id: b.id });
    assert.deepEqual(requests.data, [{ _id: a.account.uid, un: a.account.un, uid: a.account.uid, pp: a.account.pp, socketId: a.socket.id, chips: a.account.chips }]);
    b.send('AFR', { ...about(b, a), IA: 1 });
    await b.fence();
    const listA = await friendList(a);
    assert.deepEqual(listA.block, []);
    assert.deepEqual(listA.data, [{ _id: b.account.uid, un: b.account.un, uid: b.account.uid, pp: b.account.pp, socketId: b.socket.id, roomId: '', chips: b.account.chips, tId: '', tbl_type: '0' }]);
    assert.deepEqual((await friendList(b)).data.map((r) => r.uid), [a.account.uid]);
    const p = await profile(a, b);
    assert.deepEqual([p.isFriend, p.isAccept, p.isBlocked, p.isOtherUserBlock, p.is_robot], ['1', '0', '0', '0', false]);
    assert.deepEqual(p.result, { gp: 0, gw: 0 });
    assert.equal((await b.ask('LFR', { user_id: b.id })).data.length, 0);
  });

  await t.test('rejecting, unfriending and blocking', async () => {
    const c = open(await guestClient(server, 'social-c'));
    c.send('SFR', { ...about(c, a), is_robot: false });
    await c.fence();
    a.send('AFR', { ...about(a, c), IA: 0 });
    assert.equal((await profile(a, c)).isFriend, '0');
    assert.equal((await a.ask('LFR', { user_id: a.id })).data.length, 0);

    a.send('BU', about(a, c));
    const pa = await profile(a, c);
    const pc = await profile(c, a);
    assert.equal(pa.isBlocked, '1');
    assert.equal(pc.isOtherUserBlock, '1');
    // A blocked player is listed, so that the blocked tab can show it.
    const list = await friendList(a);
    assert.deepEqual(list.block, [c.account.uid]);
    assert.ok(list.data.some((r) => r.uid === c.account.uid));
    // Requests and messages from a blocked player go nowhere.
    c.send('SFR', { ...about(c, a), is_robot: false });
    c.send('SM', { user_id: c.id, other_id: a.account.uid, msg: 'hello?' });
    await c.fence();
    assert.equal((await a.ask('LFR', { user_id: a.id })).data.length, 0);
    assert.equal((await a.ask('NC', { user_id: a.id })).urmsg, 0);
    a.send('UBU', about(a, c));
    assert.equal((await profile(a, c)).isBlocked, '0');

    b.send('UF', about(b, a));
    await b.fence();
    assert.equal((await profile(a, b)).isFriend, '0');
    b.send('SFR', { ...about(b, a), is_robot: false });
    await b.fence();
    a.send('SFR', { ...about(a, b), is_robot: false }); // crossing requests make a friendship
    await a.fence();
    assert.equal((await profile(b, a)).isFriend, '1');
  });

  await t.test('a robot accepts a friend request at once', async () => {
    const jt = await a.ask('JT', { user_id: a.id, tt: 'TJ', is_private: 0, tbl_id: 'T1' });
    const robot = jt.data.players.find((p) => p.is_robot);
    a.send('SFR', { user_id: a.id, user_uid: a.account.uid, other_id: robot.uid, other_uid: robot.uid, is_robot: true });
    const p = (await a.ask('UP', { user_id: a.id, user_uid: a.account.uid, other_id: robot.uid, roomId: 'T1' })).data;
    assert.equal(p.isFriend, '1');
    assert.equal(p.is_robot, true);
    a.send('UF', { user_id: a.id, user_uid: a.account.uid, other_id: robot.uid, other_uid: robot.uid });
  });

  await t.test('"IF" reaches the invited friend\'s socket, and only a friend\'s', async () => {
    // a sits at T1 (above); b is a friend, e is not.
    const e = open(await guestClient(server, 'social-e'));
    const list = await friendList(a, [], 2);
    const bRow = list.data.find((r) => r.uid === b.account.uid);
    a.send('IF', { user_id: a.id, ifsids: [bRow.socketId, e.socket.id], roomId: 'T1', bootvalue: 99999 });
    const invite = await b.next('IF');
    assert.deepEqual(invite, { en: 'IF', un: a.account.un, pp: a.account.pp, roomId: 'T1', bootvalue: 10 });
    await a.fence();
    await e.fence();
    assert.equal(e.has('IF'), false);
    b.send('JFT', { user_id: b.id, roomId: invite.roomId });
    const jt = await b.next('JT');
    assert.equal(jt.data._id, 'T1');
    // The friend list now shows b at that table.
    assert.equal((await friendList(a)).data.find((r) => r.uid === b.account.uid).roomId, 'T1');
  });

  await t.test('a private table lets in invited players only', async () => {
    const host = open(await guestClient(server, 'social-host'));
    const guest = open(await guestClient(server, 'social-guest'));
    host.send('SFR', { ...about(host, guest), is_robot: false });
    await host.fence();
    guest.send('AFR', { ...about(guest, host), IA: 1 });
    const jt = await host.ask('JT', { user_id: host.id, tt: 'PJ', tblvalue: '50', is_private: 1 });
    const room = jt.data._id;
    guest.send('JFT', { user_id: guest.id, roomId: room });
    assert.match((await guest.next('JT')).Message, /private/);
    assert.equal((await friendList(guest)).data[0].tbl_type, '1');
    host.send('IF', { user_id: host.id, ifsids: [guest.socket.id], roomId: room, bootvalue: 50 });
    await guest.next('IF');
    guest.send('JFT', { user_id: guest.id, roomId: room });
    assert.equal((await guest.next('JT')).data._id, room);
  });

  await t.test('personal messages become notifications; at a table they also reach the seat', async () => {
    const d = open(await guestClient(server, 'social-d'));
    d.send('SM', { user_id: d.id, other_id: b.account.uid, msg: 'Play later?' });
    assert.equal((await b.next('NC')).urmsg, 1, 'the count is pushed to the addressee');
    const nl = await b.ask('NL', { user_id: b.id, uid: b.account.uid });
    assert.equal(nl.data.length, 1);
    const n = nl.data[0];
    assert.deepEqual({ ...n, _id: typeof n._id }, { _id: 'string', from: d.account.uid, type: 'message', msg: 'Play later?', status: 'unread', user_data: { pp: d.account.pp, un: d.account.un } });
    assert.equal((await b.ask('NC', { user_id: b.id })).urmsg, 0, 'listed means read');
    b.send('RN', { user_id: b.id, noti_id: n._id });
    assert.deepEqual((await b.ask('NL', { user_id: b.id, uid: b.account.uid })).data, []);

    // a and b both sit at T1 now.
    a.send('GSM', { user_id: a.id, roomId: 'T1', sender_name: a.account.un, type: 1, msg: 'psst', to: b.account.uid });
    assert.deepEqual((await b.next('GSM')).data, { type: '1', sender_name: a.account.un, msg: 'psst' });
    a.send('GSM', { user_id: a.id, roomId: 'T1', sender_name: 'Somebody else', type: 2, msg: 'Good luck all', to: '' });
    for (const c of [a, b]) {
      assert.deepEqual((await c.next('GSM', { filter: (m) => m.data.type === '2' })).data, { type: '2', sender_name: a.account.un, msg: 'Good luck all' });
    }
    const table = (await postJson(server, '/debug/table', { roomId: 'T1' })).body;
    assert.deepEqual(table.chat.at(-1), { un: a.account.un, msg: 'Good luck all' });
  });

  await t.test('Facebook friends count only when the Graph says so', async () => {
    const alice = open(new Client(server.url));
    await alice.connected();
    const sa = await alice.ask('TPSP', { sno: 'fb-a', tId: ALICE, un: 'Alice', det: 'android', ver: '1', ult: 'fb', pp: '', email: '', fb_token: await fbToken(server, ALICE) });
    alice.id = sa.data._id;
    alice.account = sa.data;
    for (const [sno, tId, un] of [['fb-b', BRUNO, 'Bruno'], ['fb-e', ESHA, 'Esha']]) {
      const c = open(new Client(server.url));
      await c.connected();
      await c.ask('TPSP', { sno, tId, un, det: 'android', ver: '1', ult: 'fb', pp: '', email: '', fb_token: await fbToken(server, tId) });
    }
    const fl = await friendList(alice, [BRUNO, ESHA], 2);
    assert.deepEqual(fl.data.map((r) => [r.un, r.tId]), [['Bruno', BRUNO]]);
    const lb = await alice.ask('LB', { user_id: alice.id, ip: '0.0.0.0', ltime: 2, ltype: 3, tIds: [BRUNO, ESHA] });
    assert.deepEqual(lb.data.map((r) => r.un).sort(), ['Alice', 'Bruno']);
    const mine = lb.data.find((r) => r.un === 'Alice');
    assert.equal(mine._id, alice.id, 'the own entry carries the own id');
    assert.deepEqual(Object.keys(mine), ['_id', 'pp', 'un', 'cwchips', 'chips']);
    const all = await alice.ask('LB', { user_id: alice.id, ip: '0.0.0.0', ltime: 1, ltype: 1, tIds: [] });
    const week = all.data.map((r) => r.cwchips);
    assert.deepEqual(week, [...week].sort((x, y) => y - x));
    assert.ok(all.data.length > 2);
  });
});

test('robot friends write back and now and then take an invitation', async (t) => {
  const server = await startTestServer({ seed: 4 });
  const a = await guestClient(server, 'robot-friend');
  t.after(async () => {
    a.close();
    await server.close();
  });
  const jt = await a.ask('JT', { user_id: a.id, tt: 'TJ', is_private: 0, tbl_id: 'T2' });
  const robots = jt.data.players.filter((p) => p.is_robot).map((p) => p.uid);
  assert.ok(robots.length > 0);
  for (const uid of robots) a.send('SFR', { user_id: a.id, user_uid: a.account.uid, other_id: uid, other_uid: uid, is_robot: true });

  // A robot's answer arrives as a notification (and as a bubble while both still sit at one table).
  a.send('GSM', { user_id: a.id, roomId: 'T2', sender_name: a.account.un, type: 1, msg: 'hi robot', to: robots[0] });
  assert.equal((await a.next('NC')).urmsg, 1);
  const nl = await a.ask('NL', { user_id: a.id, uid: a.account.uid });
  assert.equal(nl.data[0].from, robots[0], 'the robot is named by its public id');

  // Robot friends are listed online, by an id an invitation can name; now and then one comes.
  a.send('RL', { user_id: a.id, roomId: 'T2' });
  await a.next('RL');
  const priv = await a.ask('JT', { user_id: a.id, tt: 'PJ', tblvalue: '50', is_private: 1 });
  const list = await a.ask('FL', { user_id: a.id, user_uid: a.account.uid, tIds: [], flt: 2 });
  const ids = list.data.filter((r) => robots.includes(r.uid)).map((r) => r.socketId);
  assert.deepEqual(ids, robots.map((uid) => `robot:${uid}`));
  a.inbox.length = 0; // only what happens at the private table from here on
  a.send('IF', { user_id: a.id, ifsids: ids, roomId: priv.data._id, bootvalue: 50 });
  const nu = await a.next('NU', { timeout: 3000 });
  assert.ok(robots.includes(nu.data.uid), 'a robot friend sat down');
});
