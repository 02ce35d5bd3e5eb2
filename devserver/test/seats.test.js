'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, Client, guestClient, postJson, account } = require('../testing/harness');

test('seats: sitting down, standing up, leaving, switching and coming back', async (t) => {
  const server = await startTestServer({ timings: { seatGrace: 1500 } });
  const clients = [];
  const open = (c) => (clients.push(c), c);
  t.after(async () => {
    for (const c of clients) c.close();
    await server.close();
  });
  const seatOf = (jt, id) => jt.data.players.find((p) => p.uid === id);
  const joinTable = async (c, tbl) => c.ask('JT', { user_id: c.id, tt: 'TJ', is_private: 0, tbl_id: tbl });

  await t.test('joins that are refused carry a Message', async () => {
    const c = open(await guestClient(server, 'seat-refused'));
    const cases = [
      [{ tt: 'TJ', is_private: 0, tbl_id: 'T99' }, /does not exist/],
      [{ tt: 'PJ', is_private: 1, tblvalue: '100000' }, /at least 100000 chips/],
      [{ tt: 'PJ', is_private: 1, tblvalue: 'lots' }, /boot value/],
      [{ tt: 'XX', is_private: 0 }, /Unknown/],
    ];
    for (const [data, why] of cases) {
      const jt = await c.ask('JT', { user_id: c.id, ...data });
      assert.match(jt.Message, why);
      assert.equal(jt.data, undefined);
    }
    c.send('RJ', { user_id: c.id, roomId: 'Pnosuchroom' });
    assert.match((await c.next('JT')).Message, /closed/);
  });

  await t.test('quick play seats the player where others see it sit down, stand up and leave', async () => {
    const a = open(await guestClient(server, 'seat-a'));
    const jt = await a.ask('JT', { user_id: a.id, tt: 'DJ', is_private: 0 });
    const room = jt.data._id;
    assert.ok(seatOf(jt, a.id), 'own seat in the answer');
    const b = open(await guestClient(server, 'seat-b'));
    b.send('JFT', { user_id: b.id, roomId: room });
    const jtB = await b.next('JT');
    assert.equal(jtB.data._id, room);
    const slotB = seatOf(jtB, b.id).slot;
    const nu = await a.next('NU', { filter: (m) => m.data.slot === slotB });
    assert.equal(nu.data.uid, b.account.uid, 'another player is named by the public id');
    assert.deepEqual(Object.keys(nu.data.playerInfo), ['un', 'chips', 'pp']);
    assert.equal(typeof nu.data.active, 'boolean');

    b.send('SU', { user_id: b.id, roomId: room });
    assert.deepEqual((await b.next('SU')).data, { slot: slotB });
    assert.deepEqual((await a.next('SU')).data, { slot: slotB });
    // A watcher takes a free seat again with "JFT".
    b.send('JFT', { user_id: b.id, roomId: room });
    const again = await b.next('JT');
    assert.ok(seatOf(again, b.id));

    const before = await account(server, b);
    b.send('RL', { user_id: b.id, roomId: room });
    // Robots may leave meanwhile: the own copy is the one with the result.
    const own = await b.next('RL', { filter: (m) => m.data.chips !== undefined });
    assert.equal(own.data.type, 'remove');
    assert.equal(own.data.slot, seatOf(again, b.id).slot);
    assert.ok(Number.isInteger(own.data.chips));
    const seen = await a.next('RL', { filter: (m) => m.data.slot === own.data.slot });
    assert.equal(seen.data.chips, undefined, 'only the leaver is told its result');
    const after = await account(server, b);
    assert.equal(after.roomId, '');
    assert.equal(after.chips, before.chips);

    // Leaving a table one is not at sends the client home.
    const stale = await b.ask('RL', { user_id: b.id, roomId: room }, { filter: (m) => m.data.type !== 'remove' });
    assert.deepEqual(stale.data, { slot: '', type: '' });
  });

  await t.test('switching moves the player to another table of the same boot value', async () => {
    const c = open(await guestClient(server, 'seat-switch'));
    const first = await joinTable(c, 'T3');
    c.send('RL', { user_id: c.id, roomId: 'T3', type: 'SWITCH' });
    const rl = await c.next('RL');
    assert.deepEqual(rl.data, { slot: seatOf(first, c.id).slot, type: 'SWITCH' });
    const moved = await c.next('JT');
    assert.equal(moved.data._id, 'T4');
    assert.equal(moved.data.tinfo.tblbet_value, 100);
    assert.ok(seatOf(moved, c.id));
  });

  await t.test('a dropped player keeps the seat for the grace period and rejoins', async () => {
    const c = open(await guestClient(server, 'seat-drop'));
    const jt = await joinTable(c, 'T5');
    const slot = seatOf(jt, c.id).slot;
    const disconnected = new Promise((r) => c.socket.once('disconnect', r));
    const dropped = await postJson(server, '/debug/drop', { user_id: c.id });
    assert.deepEqual(dropped, { status: 200, body: { dropped: 1 } });
    assert.equal(await disconnected, 'transport close', 'a lost link, not a clean disconnect');

    // Signing in again: the answer says where the seat is.
    const back = open(new Client(server.url));
    const signIn = await back.guest('seat-drop');
    assert.equal(signIn.IR, true);
    assert.equal(signIn.data.roomId, 'T5');
    back.send('RJ', { user_id: back.id, roomId: 'T5' });
    const rj = await back.next('JT');
    assert.equal(seatOf(rj, back.id).slot, slot);

    // Without signing in: the rejoin itself binds the new connection.
    await postJson(server, '/debug/drop', { user_id: back.id });
    const raw = open(new Client(server.url));
    await raw.connected();
    await new Promise((r) => setTimeout(r, 100));
    raw.send('RJ', { user_id: back.id, roomId: 'T5' });
    const rj2 = await raw.next('JT');
    assert.equal(seatOf(rj2, back.id).slot, slot);
    await new Promise((r) => setTimeout(r, 1800)); // past the grace period: still seated
    assert.equal((await account(server, { id: back.id })).slot, slot);
  });

  await t.test('a seat is released when its player does not come back in time', async () => {
    const c = open(await guestClient(server, 'seat-gone'));
    const w = open(await guestClient(server, 'seat-witness'));
    const jt = await joinTable(c, 'T6');
    const slot = seatOf(jt, c.id).slot;
    await joinTable(w, 'T6');
    c.close();
    const rl = await w.next('RL', { filter: (m) => m.data.slot === slot, timeout: 5000 });
    assert.equal(rl.data.type, 'remove');
    const late = open(new Client(server.url));
    const signIn = await late.guest('seat-gone');
    assert.equal(signIn.IR, false);
    assert.equal(signIn.data.roomId, '');
  });
});
