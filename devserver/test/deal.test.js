'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, guestClient, account, postJson } = require('../testing/harness');
const { payout, rankOf, RANKS, SUITS } = require('../lib/tables');

const CARD = new RegExp(`^(${RANKS.join('|')})[${SUITS.join('')}]$`);

test('payouts: Andar 0.9 to 1, Bahar 1 to 1, the stake handed back with the winnings', () => {
  const cases = [
    // bet, winner (0 Andar, 1 Bahar), chips handed back
    [{ andar: 100, bahar: 0 }, 0, 190],
    [{ andar: 100, bahar: 0 }, 1, 0],
    [{ andar: 0, bahar: 100 }, 1, 200],
    [{ andar: 0, bahar: 100 }, 0, 0],
    [{ andar: 10, bahar: 50 }, 0, 19],
    [{ andar: 15, bahar: 0 }, 0, 28], // 0.9 x 15 = 13.5, rounded down
  ];
  for (const [bet, winner, back] of cases) assert.equal(payout(bet, winner), back, JSON.stringify([bet, winner]));
});

test('deals at a table', { concurrency: true }, async (t) => {
  const server = await startTestServer();
  const clients = [];
  t.after(async () => {
    for (const c of clients) c.close();
    await server.close();
  });
  const join = async (sno, tbl) => {
    const c = await guestClient(server, sno);
    clients.push(c);
    const jt = await c.ask('JT', { user_id: c.id, tt: 'TJ', is_private: 0, tbl_id: tbl });
    c.room = jt.data._id;
    c.slot = jt.data.players.find((p) => p.uid === c.id).slot;
    return { c, jt };
  };

  const subtests = [];
  subtests.push(t.test('join answer: the table, its players and the own seat', async () => {
    const { c, jt } = await join('deal-join', 'T3');
    const d = jt.data;
    assert.equal(d._id, 'T3');
    assert.equal(d.is_private, 0);
    assert.deepEqual(Object.keys(d.tinfo), ['_id', 'tblname', 'tblbet_value']);
    assert.equal(d.tinfo.tblbet_value, 100);
    assert.equal(typeof d.igs, 'boolean');
    assert.ok(d.players.length >= 2, 'robots sit at public tables');
    const slots = d.players.map((p) => p.slot);
    assert.equal(new Set(slots).size, slots.length);
    for (const p of d.players) {
      assert.ok(p.slot >= 0 && p.slot <= 4);
      assert.deepEqual(Object.keys(p.playerInfo), ['un', 'chips', 'pp']);
      assert.equal(typeof p.active, 'boolean');
      assert.equal(typeof p.is_robot, 'boolean');
      assert.ok(Number.isInteger(p.andarCardBid) && Number.isInteger(p.baharCardBid));
    }
    // Other players are named by their public id, never by their credential.
    for (const p of d.players) if (p.uid !== c.id) assert.match(p.uid, /^KT/);
    if (d.igs) {
      assert.match(d.bidCard, CARD);
      for (const card of [...d.andarCard, ...d.baharCard]) assert.match(card, CARD);
    }
  }));

  subtests.push(t.test('a whole deal: a bet is accepted, broadcast and settled', { timeout: 20000 }, async () => {
    const { c } = await join('deal-bettor', 'T2');
    const { c: neighbour } = await join('deal-neighbour', 'T2');
    const start = (await account(server, c)).chips;
    // From a deal start on, so that the player takes part in this deal.
    await c.next('GST', { timeout: 8000 });
    c.inbox.length = 0;
    const bid = await c.next('BIDCARD');
    assert.match(bid.data.card, CARD);
    const fbst = await c.next('FBST');
    assert.ok(fbst.data.time > 0);
    c.send('SB', { user_id: c.id, roomId: c.room, bidType: 0, bidAmount: 100 });
    const mine = await c.next('SB', { filter: (m) => m.data && m.data.slot === c.slot });
    assert.deepEqual(mine.data, { slot: c.slot, bidType: 0, bid: 100 });
    await neighbour.next('SB', { filter: (m) => m.data && m.data.slot === c.slot });
    assert.equal((await account(server, c)).chips, start - 100, 'the stake leaves the balance at once');

    const win = await c.next('WIN', { timeout: 8000 });
    // The cards in order: Andar first, sides alternating, the bid card's rank ends the deal.
    const order = [];
    for (const m of [...c.inbox]) if (['TC', 'SBST'].includes(m.en)) order.push(m);
    const cards = order.filter((m) => m.en === 'TC');
    cards.forEach((m, i) => {
      assert.match(m.data.card, CARD);
      assert.equal(m.data.type, i % 2, `card ${i} goes to ${i % 2 ? 'Bahar' : 'Andar'}`);
      assert.equal(rankOf(m.data.card) === rankOf(bid.data.card), i === cards.length - 1, `card ${i}`);
    });
    if (cards.length > 2) assert.equal(order[2].en, 'SBST', 'the second window opens after one card to each side');
    const winner = cards[cards.length - 1].data.type;
    const line = win.data.winnerInfo.find((l) => l.slot === c.slot);
    assert.deepEqual(line, winner === 0 ? { slot: c.slot, winAmount: 190, lostAmount: 0 } : { slot: c.slot, winAmount: 0, lostAmount: 100 });
    const after = await account(server, c);
    // What the client does with the line gives the server's balance.
    assert.equal(after.chips, start - 100 + line.winAmount - (line.winAmount > 0 ? line.lostAmount : 0));
    assert.equal(after.gp, 1);
    assert.equal(after.gw, winner === 0 ? 1 : 0);
    const history = await c.ask('CH', { user_id: c.id });
    assert.equal(history.data[0].type, winner === 0 ? 'Credit' : 'Debit');
    assert.equal(history.data[0].chips, winner === 0 ? 90 : 100);
    assert.match(history.data[0].createdOn, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$/);
    assert.ok(server.deals.includes(`deal table=T2 bid=${bid.data.card} winner=${winner === 0 ? 'Andar' : 'Bahar'} cards=${cards.length}`));
    const table = (await postJson(server, '/debug/table', { roomId: 'T2' })).body;
    assert.deepEqual(table.results[0], { bid: bid.data.card, winner: winner === 0 ? 'Andar' : 'Bahar', cards: cards.length });
  }));

  subtests.push(t.test('bets are refused outside a window and outside the limits', { timeout: 20000 }, async () => {
    // A private table of boot 400: stakes from 400 to 12800, more than a new balance.
    const c = await guestClient(server, 'deal-refused');
    clients.push(c);
    const jt = await c.ask('JT', { user_id: c.id, tt: 'PJ', tblvalue: '400', is_private: 1 });
    assert.equal(jt.data.is_private, 1);
    assert.deepEqual(jt.data.players.map((p) => p.uid), [c.id], 'no robots at a private table');
    const room = jt.data._id;
    const start = (await account(server, c)).chips;
    assert.ok(start < 12800);
    await c.next('GST', { timeout: 8000 });
    const bet = (bidType, bidAmount, roomId = room) => c.send('SB', { user_id: c.id, roomId, bidType, bidAmount });
    bet(0, 400); // the countdown: no window yet
    const early = await c.next('SB', { filter: (m) => m.Message });
    assert.match(early.Message, /closed/);
    await c.next('FBST');
    const refused = [
      [0, 399, /between 400 and 12800/],
      [0, 12801, /between 400 and 12800/],
      [1, 12800, /not enough chips/],
      [2, 400, /bidType/],
      [0, '400x', /between/],
      [1, 400, /not at this table/, 'T2'],
    ];
    for (const [side, amount, , roomId] of refused) bet(side, amount, roomId);
    bet(1, 800);
    bet(0, 400); // a second bet in the same window
    for (const [side, amount, why] of refused) {
      const m = await c.next('SB', { filter: (x) => x.Message });
      assert.match(m.Message, why, `${side} ${amount}`);
    }
    const ok = await c.next('SB', { filter: (m) => m.data });
    assert.deepEqual(ok.data, { slot: jt.data.players[0].slot, bidType: 1, bid: 800 });
    const second = await c.next('SB', { filter: (m) => m.Message });
    assert.match(second.Message, /one bet per betting window/);
    assert.equal((await account(server, c)).chips, start - 800);
  }));
  await Promise.all(subtests);
});
