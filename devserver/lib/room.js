'use strict';
// One table's room: its seats and watchers, the deal loop, bets and payouts,
// and the robots that keep a public table going between people.

const crypto = require('node:crypto');
const SEATS = 5;
const RANKS = ['A', '2', '3', '4', '5', '6', '7', '8', '9', '10', 'J', 'Q', 'K'];
const SUITS = ['s', 'c', 'h', 'd'];
const ANDAR = 0;
const BAHAR = 1;
const SIDE_NAMES = ['Andar', 'Bahar'];
const MAX_STAKE_FACTOR = 32;
const MAX_WATCHERS = 20;
const MAX_CHAT = 50;
const MAX_RESULTS = 20;

function rankOf(card) {
  return card.slice(0, -1);
}

function newDeck(rng) {
  const deck = [];
  for (const s of SUITS) for (const r of RANKS) deck.push(r + s);
  return rng.shuffle(deck);
}

// Andar pays 0.9 to 1 (it is dealt first), Bahar 1 to 1; the stake comes back
// with the winnings. Returns the chips handed back for one bettor.
function payout(bet, winner) {
  return winner === ANDAR ? bet.andar + Math.floor((bet.andar * 9) / 10) : bet.bahar * 2;
}

class Room {
  constructor(hub, { id, table, isPrivate, rng }) {
    this.hub = hub;
    this.id = id;
    this.table = table;
    this.boot = table.boot;
    this.isPrivate = isPrivate;
    this.spare = false; // an extra table of a stake, opened when its tables were full
    this.rng = rng;
    this.seats = new Array(SEATS).fill(null); // { acct, slot, active, sitChips, dropTimer }
    this.watchers = new Map(); // acct -> former slot (new players avoid it, see freeSlot)
    this.deal = null;
    this.phase = 'idle';
    this.timers = new Set();
    this.results = [];
    this.chat = [];
    this.robots = [];
    this.robotTarget = 0;
    this.closed = false;
  }

  get T() {
    return this.hub.T;
  }

  later(ms, fn) {
    if (this.closed) return null; // a closed room keeps nothing alive
    const t = setTimeout(() => {
      this.timers.delete(t);
      if (this.closed) return;
      try {
        fn();
      } catch (err) {
        this.hub.log(`room ${this.id}: ${err.stack || err}`);
      }
    }, ms);
    this.timers.add(t);
    return t;
  }

  // A step of the deal loop: should one ever fail, the stakes go back and
  // the table starts a new deal instead of standing still.
  step(ms, fn) {
    return this.later(ms, () => {
      try {
        fn();
      } catch (err) {
        this.hub.log(`room ${this.id}: deal aborted: ${err.stack || err}`);
        this.refundOpenBets();
        this.phase = 'starting';
        this.step(this.T.result, () => this.startDeal());
      }
    });
  }

  cancel(t) {
    if (!t) return;
    clearTimeout(t);
    this.timers.delete(t);
  }

  close() {
    this.closed = true;
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
  }

  // ---- seats ----

  seatOf(acct) {
    for (const s of this.seats) if (s && s.acct === acct) return s;
    return null;
  }

  seated() {
    return this.seats.filter(Boolean);
  }

  humansSeated() {
    return this.seated().filter((s) => !s.acct.robot).length;
  }

  // The lowest free slot, avoiding slots that a watcher stood up from: the
  // watcher's client still takes that slot for its own.
  freeSlot() {
    const used = new Set(this.watchers.values());
    let fallback = -1;
    for (let i = 0; i < SEATS; i++) {
      if (this.seats[i]) continue;
      if (!used.has(i)) return i;
      if (fallback < 0) fallback = i;
    }
    return fallback;
  }

  members() {
    const out = [];
    for (const s of this.seats) if (s && s.acct.socket) out.push(s.acct);
    for (const a of this.watchers.keys()) if (a.socket) out.push(a);
    return out;
  }

  broadcast(msg) {
    for (const a of this.members()) this.hub.send(a, msg);
  }

  // A player who sits before the first betting window takes part in this deal.
  joinsCurrentDeal() {
    return this.phase === 'countdown' || this.phase === 'bid';
  }

  sit(acct) {
    const slot = this.freeSlot();
    if (slot < 0) return null;
    const seat = { acct, slot, active: this.joinsCurrentDeal(), sitChips: acct.chips, dropTimer: null };
    this.seats[slot] = seat;
    this.watchers.delete(acct);
    acct.room = this;
    for (const viewer of this.members()) {
      if (viewer === acct) continue;
      this.hub.send(viewer, {
        en: 'NU',
        data: {
          uid: this.hub.accounts.idFor(acct, viewer),
          playerInfo: { un: acct.un, chips: acct.chips, pp: acct.pp },
          active: seat.active,
          slot,
        },
      });
    }
    if (this.phase === 'idle') {
      this.phase = 'starting';
      this.step(this.T.result, () => this.startDeal());
    }
    return seat;
  }

  // Takes the seat away; the account stays in the room as a watcher when asked.
  unseat(seat, { watch = false } = {}) {
    this.cancel(seat.dropTimer);
    this.seats[seat.slot] = null;
    if (watch && this.watchers.size < MAX_WATCHERS) {
      this.watchers.set(seat.acct, seat.slot);
    } else if (seat.acct.room === this) {
      seat.acct.room = null;
    }
  }

  // The one way out of a seat: "RL" to everyone at the table (the leaver too
  // unless a new join answer follows), the leaver's "remove" copy carrying its
  // result here. A "standup" keeps the leaver as a watcher.
  leave(acct, { type = 'remove', tellSelf = true } = {}) {
    const seat = this.seatOf(acct);
    if (seat) {
      for (const m of this.members()) {
        if (m === acct && !tellSelf) continue;
        const data = { slot: seat.slot, type };
        if (m === acct && type === 'remove') data.chips = acct.chips - seat.sitChips;
        this.hub.send(m, { en: 'RL', data });
      }
      this.unseat(seat, { watch: type === 'standup' });
    }
    if (type !== 'standup') {
      this.watchers.delete(acct);
      if (acct.room === this) acct.room = null;
    }
    this.afterSeatLeft();
  }

  standUp(seat) {
    for (const m of this.members()) this.hub.send(m, { en: 'SU', data: { slot: seat.slot } });
    this.unseat(seat, { watch: true });
    this.afterSeatLeft();
  }

  // Clients leave a table that has nobody seated any more, watchers too.
  afterSeatLeft() {
    if (this.seated().length === 0) {
      for (const a of this.watchers.keys()) if (a.room === this) a.room = null;
      this.watchers.clear();
    }
    this.hub.maybeDispose(this);
  }

  // ---- what a joining client is told ----

  joinPayload(viewer) {
    const deal = this.deal;
    const bets = (acct) => (deal && deal.bets.get(acct)) || { andar: 0, bahar: 0 };
    const igs = Boolean(deal && deal.bid);
    return {
      en: 'JT',
      data: {
        _id: this.id,
        is_private: this.isPrivate ? 1 : 0,
        players: this.seated().map((s) => ({
          uid: this.hub.accounts.idFor(s.acct, viewer),
          playerInfo: { un: s.acct.un, chips: s.acct.chips, pp: s.acct.pp },
          active: s.active,
          slot: s.slot,
          is_robot: s.acct.robot,
          andarCardBid: bets(s.acct).andar,
          baharCardBid: bets(s.acct).bahar,
        })),
        tinfo: { _id: this.table._id, tblname: this.table.tblname, tblbet_value: this.boot },
        igs,
        bidCard: igs ? deal.bid : '',
        andarCard: igs ? deal.andar.slice() : [],
        baharCard: igs ? deal.bahar.slice() : [],
      },
    };
  }

  // ---- the deal loop ----

  startDeal() {
    this.betweenDeals();
    if (this.closed) return;
    if (this.seated().length === 0) {
      this.phase = 'idle';
      this.deal = null;
      this.hub.maybeDispose(this);
      return;
    }
    for (const s of this.seated()) s.active = true;
    this.deal = { key: `${this.id}/${crypto.randomBytes(6).toString('hex')}`, bid: null, deck: newDeck(this.rng), andar: [], bahar: [], window: 0, windowEnd: 0, bets: new Map(), betWindows: new Map() };
    this.phase = 'countdown';
    this.broadcast({ en: 'GST', data: { time: this.T.countdown } });
    this.step(this.T.countdown, () => this.drawBid());
  }

  drawBid() {
    const deal = this.deal;
    deal.bid = deal.deck.pop();
    this.phase = 'bid';
    this.broadcast({ en: 'BIDCARD', data: { card: deal.bid } });
    this.step(this.T.afterBid, () => this.openWindow(1));
  }

  openWindow(n) {
    const deal = this.deal;
    deal.window = n;
    deal.windowEnd = Date.now() + this.T.window + this.T.grace;
    this.phase = n === 1 ? 'window1' : 'window2';
    this.broadcast({ en: n === 1 ? 'FBST' : 'SBST', data: { time: this.T.window } });
    this.robotsBet(n);
    this.step(this.T.window + this.T.grace, () => {
      deal.window = 0;
      this.phase = n === 1 ? 'dealing1' : 'dealing2';
      // One card to each side after the first window, then alternate until a match.
      if (n === 1) this.dealCards(2, () => this.openWindow(2));
      else this.dealCards(Infinity, null);
    });
  }

  dealCards(count, then) {
    if (count === 0) {
      then();
      return;
    }
    this.step(this.T.card, () => {
      const deal = this.deal;
      const side = deal.andar.length <= deal.bahar.length ? ANDAR : BAHAR;
      const card = deal.deck.pop();
      (side === ANDAR ? deal.andar : deal.bahar).push(card);
      this.broadcast({ en: 'TC', data: { card, type: side } });
      if (rankOf(card) === rankOf(deal.bid)) this.finish(side);
      else this.dealCards(count - 1, then);
    });
  }

  finish(winner) {
    const deal = this.deal;
    this.phase = 'result';
    const accounts = this.hub.accounts;
    const lines = [];
    for (const [acct, bet] of deal.bets) {
      const staked = bet.andar + bet.bahar;
      const back = payout(bet, winner);
      acct.chips += back;
      acct.gp += 1;
      if (back > 0) acct.gw += 1;
      const net = back - staked;
      if (net > 0) {
        accounts.addWeekChips(acct, net);
        accounts.addHistory(acct, `Won at ${this.table.tblname}`, net, 'Credit');
      } else if (net < 0) {
        accounts.addHistory(acct, `Lost at ${this.table.tblname}`, -net, 'Debit');
      }
      if (!acct.robot) accounts.touch();
      // The client has taken every stake off its balance already and adds
      // winAmount - lostAmount, so a line that pays back reports no loss.
      // A bettor who stood up meanwhile is still paid, on the line of the slot the bet came from.
      const seat = this.seatOf(acct);
      const slot = seat ? seat.slot : bet.slot;
      if (seat || this.watchers.has(acct)) lines.push({ slot, winAmount: back, lostAmount: back > 0 ? 0 : staked });
    }
    lines.sort((a, b) => a.slot - b.slot);
    accounts.dealSettled(deal.bets.keys(), deal.key); // kept before it is announced
    this.broadcast({ en: 'WIN', data: { winnerInfo: lines } });
    const cards = deal.andar.length + deal.bahar.length;
    this.results.unshift({ bid: deal.bid, winner: SIDE_NAMES[winner], cards });
    if (this.results.length > MAX_RESULTS) this.results.length = MAX_RESULTS;
    this.hub.out(`deal table=${this.isPrivate ? this.id : this.table._id} bid=${deal.bid} winner=${SIDE_NAMES[winner]} cards=${cards}`);
    deal.bets.clear(); // settled
    this.step(this.T.result, () => this.startDeal());
  }

  // ---- betting ----

  // Returns null when the bet stands, or the reason it was refused.
  placeBet(acct, side, amount) {
    const deal = this.deal;
    const seat = this.seatOf(acct);
    if (!seat) return 'not seated at this table';
    if (!deal || deal.window === 0 || Date.now() > deal.windowEnd) return 'betting is closed';
    if (!seat.active) return 'not taking part in this deal';
    if (side !== ANDAR && side !== BAHAR) return 'bidType must be 0 or 1';
    if (amount === null || amount < this.boot || amount > this.boot * MAX_STAKE_FACTOR) {
      return `stake must be between ${this.boot} and ${this.boot * MAX_STAKE_FACTOR}`;
    }
    if (amount > acct.chips) return 'not enough chips';
    const windows = deal.betWindows.get(acct) || new Set();
    if (windows.has(deal.window)) return 'one bet per betting window';
    windows.add(deal.window);
    deal.betWindows.set(acct, windows);
    const bet = deal.bets.get(acct) || { andar: 0, bahar: 0, slot: seat.slot };
    if (side === ANDAR) bet.andar += amount;
    else bet.bahar += amount;
    deal.bets.set(acct, bet);
    acct.chips -= amount;
    this.hub.accounts.betOpened(acct, deal.key, bet.andar + bet.bahar); // robots are not kept
    this.broadcast({ en: 'SB', data: { slot: seat.slot, bidType: side, bid: amount } });
    return null;
  }

  // Stakes of a deal that will never finish go back (server shutdown).
  refundOpenBets() {
    if (!this.deal) return;
    for (const [acct, bet] of this.deal.bets) acct.chips += bet.andar + bet.bahar;
    this.hub.accounts.dealSettled(this.deal.bets.keys(), this.deal.key);
    this.deal.bets.clear();
  }

  // ---- robots ----

  robotsBet(n) {
    const p = n === 1 ? 0.8 : 0.4;
    for (const seat of this.seated()) {
      const robot = seat.acct;
      if (!robot.robot || !seat.active || !this.rng.chance(p)) continue;
      const side = this.rng.chance(0.5) ? ANDAR : BAHAR;
      const steps = this.rng.pick([0, 0, 0, 1, 1, 2, 3]);
      let amount = this.boot * 2 ** steps;
      while (amount > robot.chips && amount > this.boot) amount /= 2;
      const delay = this.rng.int(Math.floor(this.T.window * 0.1), Math.floor(this.T.window * 0.7));
      this.later(delay, () => {
        const why = this.placeBet(robot, side, amount);
        if (why) this.hub.log(`robot ${robot.un} at ${this.id}: bet refused (${why})`);
      });
    }
  }

  // Between deals: broke players stand up, robots come and go.
  betweenDeals() {
    for (const seat of this.seated()) {
      if (seat.acct.robot) continue;
      if (seat.acct.chips < this.boot) {
        this.hub.log(`room ${this.id}: ${seat.acct.un} has ${seat.acct.chips} chips, below the boot value ${this.boot}; standing up`);
        this.leave(seat.acct, { type: seat.acct.socket ? 'standup' : 'remove' });
      }
    }
    if (this.isPrivate) return;
    const rng = this.rng;
    const robotsSeated = () => this.seated().filter((s) => s.acct.robot);
    for (const seat of robotsSeated()) {
      if (seat.acct.chips < this.boot * 2) {
        this.leave(seat.acct);
        seat.acct.chips = this.boot * rng.int(20, 200); // back in the pool with a fresh stake
      } else if (rng.chance(0.12)) {
        this.leave(seat.acct);
      }
    }
    // Robots keep one seat free for people and make room as people arrive.
    const allowed = Math.max(0, SEATS - 1 - this.humansSeated());
    let mine = robotsSeated();
    while (mine.length > allowed) {
      this.leave(rng.pick(mine).acct);
      mine = robotsSeated();
    }
    if (rng.chance(0.1)) this.robotTarget = rng.int(1, 3);
    const free = this.seats.filter((s) => !s).length;
    if (mine.length < Math.min(this.robotTarget, allowed) && free > 1 && (this.deal === null || rng.chance(0.6))) {
      const idle = this.robots.filter((r) => !r.room);
      if (idle.length) this.sit(rng.pick(idle));
    }
  }

  // A robot gives its seat to a person who asked for this table.
  makeRoomForPerson() {
    if (this.freeSlot() >= 0) return true;
    const robots = this.seated().filter((s) => s.acct.robot);
    if (!robots.length) return false;
    this.leave(robots[robots.length - 1].acct);
    return true;
  }
}

module.exports = { Room, SEATS, MAX_CHAT, RANKS, SUITS, payout, rankOf };
