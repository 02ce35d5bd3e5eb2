'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, guestClient, postJson } = require('../testing/harness');
const { BONUS_AMOUNTS } = require('../lib/accounts');

test('daily bonus, reward chips, chips history and name change', async (t) => {
  const server = await startTestServer();
  const c = await guestClient(server, 'lobby-1');
  t.after(async () => {
    c.close();
    await server.close();
  });

  await t.test('the daily bonus runs a seven-day cycle and restarts after a missed day', async () => {
    const days = async () => {
      const db = await c.ask('DB', { user_id: c.id });
      return db.Message ? 'collected' : [db.index, db.day];
    };
    const first = await c.ask('DB', { user_id: c.id });
    assert.deepEqual(first.data.map((d) => d.amount), BONUS_AMOUNTS);
    assert.deepEqual(Object.keys(first.data[0]), ['_id', 'day', 'amount', 'amountShare']);
    assert.deepEqual([first.index, first.day], [0, 1]);
    const collected = await c.ask('DBC', { user_id: c.id, is_share: 0 });
    assert.equal(collected.chips, c.account.chips + BONUS_AMOUNTS[0]);
    assert.equal(await days(), 'collected');
    const twice = await c.ask('DBC', { user_id: c.id, is_share: 0 });
    assert.equal(twice.chips, collected.chips, 'no second bonus on one day');

    for (let i = 1; i < 7; i++) {
      await postJson(server, '/debug/day', { add: 1 });
      assert.deepEqual(await days(), [i, i + 1]);
      await c.ask('DBC', { user_id: c.id, is_share: 0 });
    }
    await postJson(server, '/debug/day', { add: 1 });
    assert.deepEqual(await days(), [0, 1], 'after day 7 comes day 1');
    await postJson(server, '/debug/day', { add: 2 });
    assert.deepEqual(await days(), [0, 1], 'a missed day starts the cycle again');
  });

  await t.test('reward chips, history and name', async () => {
    const before = (await c.ask('URC', { user_id: c.id, rc: 100 })).chips;
    c.send('URC', { user_id: c.id, rc: 5000 }); // more than an advertisement is worth
    assert.equal((await c.ask('URC', { user_id: c.id, rc: 100 })).chips, before + 100);
    const history = (await c.ask('CH', { user_id: c.id })).data;
    assert.deepEqual(history.slice(0, 2).map((h) => [h.msg, h.chips, h.type]), [['Reward chips', 100, 'Credit'], ['Reward chips', 100, 'Credit']]);
    assert.equal(history[history.length - 1].msg, 'Welcome chips');
    assert.ok(history.length <= 50);

    assert.deepEqual(await c.ask('EUN', { user_id: c.id, un: '  New Name ' }), { en: 'EUN', name: 'New Name' });
    for (const bad of ['', '   ', 'x'.repeat(21), '\u0007\u0008', null]) {
      assert.equal((await c.ask('EUN', { user_id: c.id, un: bad })).name, 'New Name', JSON.stringify(bad));
    }
  });
});

test('the leaderboard keeps the first 50 in order as a full sort would, ties by id', () => {
  const { best } = require('../lib/lobby');
  const cmp = (a, b) => b.chips - a.chips || a.userID - b.userID;
  let seed = 11;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  for (const size of [0, 1, 49, 50, 51, 400]) {
    const pool = Array.from({ length: size }, (_, i) => ({ userID: i, chips: next() % 20 }));
    const expected = pool.slice().sort(cmp).slice(0, 50);
    assert.deepEqual(best(pool.values(), 50, cmp), expected, `${size} accounts`);
  }
});
