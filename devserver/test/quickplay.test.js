'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { serverFor, postJson } = require('../testing/harness');

test('quick play opens another table of the stake when its tables are full', async (t) => {
  const { server, clients, guest } = await serverFor(t);
  // 10,000 chips choose the 500 stake, which has one table of five seats.
  const rooms = [];
  for (let i = 0; i < 7; i++) {
    const c = await guest(`quick-${i}`);
    const jt = await c.ask('JT', { user_id: c.id, tt: 'DJ', is_private: 0 });
    assert.equal(jt.Message, undefined, `player ${i}: ${jt.Message}`);
    assert.equal(jt.data.tinfo.tblbet_value, 500);
    assert.ok(jt.data.players.some((p) => p.uid === c.id), `player ${i} is seated`);
    rooms.push(jt.data._id);
  }
  assert.deepEqual(rooms.slice(0, 5), ['T6', 'T6', 'T6', 'T6', 'T6'], 'robots give their seats to people first');
  assert.deepEqual(rooms.slice(5), ['T6-2', 'T6-2']);
  const spare = await postJson(server, '/debug/table', { roomId: 'T6-2' });
  assert.equal(spare.body.boot, 500);
  assert.ok(spare.body.seats.every((s) => !s.robot));

  // The extra table closes once its people have left.
  for (const c of clients.slice(5)) {
    c.send('RL', { user_id: c.id, roomId: 'T6-2' });
    await c.next('RL');
  }
  assert.equal((await postJson(server, '/debug/table', { roomId: 'T6-2' })).status, 404);
});

test('quick play with too few chips for any table says so', async (t) => {
  const { server, guest } = await serverFor(t);
  const c = await guest('quick-poor');
  server.ctx.accounts.get(c.id).chips = 9;
  const jt = await c.ask('JT', { user_id: c.id, tt: 'DJ', is_private: 0 });
  assert.equal(jt.Message, 'You need at least 10 chips to play.');
});
