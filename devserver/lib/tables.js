'use strict';
// Tables: the catalogue, one room per public table plus private rooms, the
// deal loop, seating with a grace period after a dropped link, and robots.

const crypto = require('node:crypto');
const { int, text, nonEmpty, chatText } = require('./fields');
const { AVATAR_COUNT } = require('./graph');

const SEATS = 5;
const RANKS = ['A', '2', '3', '4', '5', '6', '7', '8', '9', '10', 'J', 'Q', 'K'];
const SUITS = ['s', 'c', 'h', 'd'];
const ANDAR = 0;
const BAHAR = 1;
const SIDE_NAMES = ['Andar', 'Bahar'];
const MAX_STAKE_FACTOR = 32;
const MAX_WATCHERS = 20;
const MAX_PRIVATE_ROOMS = 200;
const MAX_CHAT = 50;
const MAX_RESULTS = 20;
const ROBOTS_PER_TABLE = 5; // each public table has its own robots, so --seed replays per table
const INVITE_MS = 10 * 60 * 1000;

const CATALOGUE = [
  { _id: 'T1', tblname: 'Lotus', boot: 10 },
  { _id: 'T2', tblname: 'Banyan', boot: 50 },
  { _id: 'T3', tblname: 'Jasmine', boot: 100 },
  { _id: 'T4', tblname: 'Marigold', boot: 100 },
  { _id: 'T5', tblname: 'Saffron', boot: 250 },
  { _id: 'T6', tblname: 'Peacock', boot: 500 },
  { _id: 'T7', tblname: 'Tiger', boot: 1000 },
  { _id: 'T8', tblname: 'Elephant', boot: 1000 },
];

const ROBOT_NAMES = [
  'Mira', 'Tobin', 'Asha', 'Ravi', 'Lena', 'Otto', 'Nia', 'Kiran', 'Jonas', 'Priya',
  'Sami', 'Elif', 'Arjun', 'Maya', 'Ivo', 'Tara', 'Nikhil', 'Zoya', 'Rohan', 'Ines',
  'Vikram', 'Leela', 'Omar', 'Sana', 'Dario', 'Anika', 'Hugo', 'Meera', 'Yusuf', 'Rhea',
  'Kabir', 'Noor', 'Felix', 'Isha', 'Aman', 'Lina', 'Teo', 'Divya', 'Karim', 'Uma',
];

// Phase lengths in milliseconds; --fast makes a whole deal about 5 s.
const TIMINGS = {
  normal: { countdown: 5000, afterBid: 1500, window: 10000, grace: 500, card: 1000, result: 5000, seatGrace: 30000, stagger: 700 },
  fast: { countdown: 800, afterBid: 200, window: 1000, grace: 150, card: 100, result: 500, seatGrace: 8000, stagger: 150 },
};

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

  // "RL" to everyone at the table; the leaver's own copy carries its result here.
  leaveSeat(seat, type) {
    const acct = seat.acct;
    for (const m of this.members()) {
      const data = { slot: seat.slot, type };
      if (m === acct && type === 'remove') data.chips = acct.chips - seat.sitChips;
      this.hub.send(m, { en: 'RL', data });
    }
    this.unseat(seat, { watch: type === 'standup' });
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
    this.deal = { bid: null, deck: newDeck(this.rng), andar: [], bahar: [], window: 0, windowEnd: 0, bets: new Map(), betWindows: new Map() };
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
    if (!acct.robot) this.hub.accounts.touch(); // robots are not kept in the state file
    this.broadcast({ en: 'SB', data: { slot: seat.slot, bidType: side, bid: amount } });
    return null;
  }

  // Stakes of a deal that will never finish go back (server shutdown).
  refundOpenBets() {
    if (!this.deal) return;
    for (const [acct, bet] of this.deal.bets) acct.chips += bet.andar + bet.bahar;
    this.deal.bets.clear();
    this.hub.accounts.touch();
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
        this.leaveSeat(seat, seat.acct.socket ? 'standup' : 'remove');
      }
    }
    if (this.isPrivate) return;
    const rng = this.rng;
    const robotsSeated = () => this.seated().filter((s) => s.acct.robot);
    for (const seat of robotsSeated()) {
      if (seat.acct.chips < this.boot * 2) {
        this.leaveSeat(seat, 'remove');
        seat.acct.chips = this.boot * rng.int(20, 200); // back in the pool with a fresh stake
      } else if (rng.chance(0.12)) {
        this.leaveSeat(seat, 'remove');
      }
    }
    // Robots keep one seat free for people and make room as people arrive.
    const allowed = Math.max(0, SEATS - 1 - this.humansSeated());
    let mine = robotsSeated();
    while (mine.length > allowed) {
      this.leaveSeat(rng.pick(mine), 'remove');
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
    this.leaveSeat(robots[robots.length - 1], 'remove');
    return true;
  }
}

class Tables {
  constructor(ctx) {
    this.ctx = ctx;
    this.accounts = ctx.accounts;
    this.log = ctx.log;
    this.out = ctx.out;
    this.send = ctx.send;
    // Tests may shorten single phases (the seat grace period) further.
    this.T = { ...(ctx.fast ? TIMINGS.fast : TIMINGS.normal), ...(ctx.timings || {}) };
    this.rooms = new Map();
  }

  start() {
    CATALOGUE.forEach((table, i) => {
      const room = new Room(this, { id: table._id, table, isPrivate: false, rng: this.ctx.rng.fork(table._id) });
      for (let k = 0; k < ROBOTS_PER_TABLE; k++) {
        const n = i * ROBOTS_PER_TABLE + k;
        room.robots.push(this.accounts.createRobot(ROBOT_NAMES[n % ROBOT_NAMES.length], 1 + ((n * 7) % AVATAR_COUNT), table.boot * room.rng.int(20, 200)));
      }
      room.robotTarget = room.rng.int(2, 3);
      room.phase = 'starting';
      for (let k = 0; k < room.robotTarget; k++) room.sit(room.robots[k]);
      room.step(i * this.T.stagger, () => room.startDeal());
      this.rooms.set(room.id, room);
    });
  }

  stop() {
    for (const room of this.rooms.values()) {
      room.refundOpenBets();
      room.close();
    }
  }

  maybeDispose(room) {
    if (!room.isPrivate || room.closed) return;
    if (room.seated().length || room.watchers.size) return;
    room.refundOpenBets();
    room.close();
    this.rooms.delete(room.id);
  }

  gameTableInfo() {
    return CATALOGUE.map((t) => ({ _id: t._id, tblname: t.tblname, tblbet_value: t.boot }));
  }

  refuseJoin(acct, message) {
    this.log(`JT refused for ${acct.un}: ${message}`);
    this.send(acct, { en: 'JT', Message: message });
  }

  // Seats acct at room (leaving wherever it was) and sends the join answer.
  join(acct, room) {
    const here = room.seatOf(acct);
    if (here) {
      this.cancelDrop(room, here);
      this.send(acct, room.joinPayload(acct));
      return true;
    }
    if (acct.chips < room.boot) {
      this.refuseJoin(acct, `You need at least ${room.boot} chips for this table.`);
      return false;
    }
    if (!room.isPrivate && !room.makeRoomForPerson()) {
      this.refuseJoin(acct, 'This table is full. Try another one.');
      return false;
    }
    if (room.freeSlot() < 0) {
      this.refuseJoin(acct, 'This table is full.');
      return false;
    }
    this.leaveCurrent(acct, room);
    room.sit(acct);
    this.send(acct, room.joinPayload(acct));
    return true;
  }

  // Leaves the current room without telling the player (a new join answer follows).
  leaveCurrent(acct, unless = null) {
    const old = acct.room;
    if (!old || old === unless) return;
    const seat = old.seatOf(acct);
    if (seat) {
      for (const m of old.members()) if (m !== acct) this.send(m, { en: 'RL', data: { slot: seat.slot, type: 'remove' } });
      old.unseat(seat);
    }
    old.watchers.delete(acct);
    if (acct.room === old) acct.room = null;
    old.afterSeatLeft();
  }

  cancelDrop(room, seat) {
    room.cancel(seat.dropTimer);
    seat.dropTimer = null;
  }

  // The link of acct went away: a seat is kept for the grace period.
  onDrop(acct) {
    const room = acct.room;
    if (!room) return;
    room.watchers.delete(acct);
    const seat = room.seatOf(acct);
    if (!seat) {
      if (acct.room === room) acct.room = null;
      this.maybeDispose(room);
      return;
    }
    this.cancelDrop(room, seat);
    seat.dropTimer = room.later(this.T.seatGrace, () => {
      seat.dropTimer = null;
      if (room.seatOf(acct) !== seat) return;
      // Released also when the account is back but never asked for its table.
      this.log(`room ${room.id}: ${acct.un} did not rejoin; seat ${seat.slot} released`);
      room.leaveSeat(seat, 'remove');
    });
  }

  quickRoom(acct) {
    const rooms = [...this.rooms.values()].filter((r) => !r.isPrivate && r.boot <= acct.chips);
    if (!rooms.length) return null;
    const roomy = rooms.filter((r) => acct.chips >= r.boot * 20);
    const bootWanted = roomy.length ? Math.max(...roomy.map((r) => r.boot)) : Math.min(...rooms.map((r) => r.boot));
    const same = rooms.filter((r) => r.boot === bootWanted);
    // The one with most people and still a seat (a robot makes room if need be).
    same.sort((a, b) => b.humansSeated() - a.humansSeated());
    return same.find((r) => r.humansSeated() < SEATS) || null;
  }

  switchRoom(acct, from) {
    const others = [...this.rooms.values()].filter((r) => r !== from && !r.isPrivate && r.boot <= acct.chips && r.humansSeated() < SEATS);
    if (!others.length) return null;
    others.sort((a, b) => Math.abs(a.boot - from.boot) - Math.abs(b.boot - from.boot) || a.id.localeCompare(b.id));
    return others[0];
  }

  createPrivate(acct, boot) {
    let privates = 0;
    for (const r of this.rooms.values()) if (r.isPrivate) privates++;
    if (privates >= MAX_PRIVATE_ROOMS) return null;
    const id = `P${crypto.randomBytes(8).toString('hex')}`;
    const table = { _id: id, tblname: 'Private table', boot };
    const room = new Room(this, { id, table, isPrivate: true, rng: this.ctx.rng.fork(id) });
    this.rooms.set(id, room);
    return room;
  }

  // ---- requests ----

  handlers() {
    return {
      JT: (acct, d) => this.onJoin(acct, d),
      RJ: (acct, d) => this.onRejoin(acct, d),
      JFT: (acct, d) => this.onJoinRoom(acct, d),
      RL: (acct, d) => this.onLeave(acct, d),
      SU: (acct, d) => this.onStandUp(acct, d),
      SB: (acct, d) => this.onBet(acct, d),
      GSM: (acct, d) => this.onChat(acct, d),
    };
  }

  onJoin(acct, d) {
    const tt = text(d.tt, 8);
    if (tt === 'DJ') {
      const room = this.quickRoom(acct);
      if (!room) return this.refuseJoin(acct, `You need at least ${Math.min(...CATALOGUE.map((t) => t.boot))} chips to play.`);
      return this.join(acct, room);
    }
    if (tt === 'TJ') {
      const id = nonEmpty(d.tbl_id, 64);
      const room = id && !id.startsWith('P') ? this.rooms.get(id) : null;
      if (!room) return this.refuseJoin(acct, 'This table does not exist.');
      return this.join(acct, room);
    }
    if (tt === 'PJ') {
      const boot = int(d.tblvalue, 1, 1000000);
      if (boot === null) return this.refuseJoin(acct, 'Choose a boot value for the private table.');
      if (acct.chips < boot) return this.refuseJoin(acct, `You need at least ${boot} chips for this table.`);
      const room = this.createPrivate(acct, boot);
      if (!room) return this.refuseJoin(acct, 'No private table can be opened right now.');
      if (!this.join(acct, room)) this.maybeDispose(room);
      return undefined;
    }
    this.log(`JT from ${acct.un}: unknown "tt" ${JSON.stringify(d.tt)}`);
    return this.refuseJoin(acct, 'Unknown kind of join.');
  }

  onRejoin(acct, d) {
    const room = this.rooms.get(nonEmpty(d.roomId, 64) || '');
    if (!room) return this.refuseJoin(acct, 'That table has closed.');
    if (!room.seatOf(acct) && room.isPrivate && !this.mayEnterPrivate(acct, room)) {
      return this.refuseJoin(acct, 'Your seat at that table was released.');
    }
    return this.join(acct, room);
  }

  mayEnterPrivate(acct, room) {
    if (acct.room === room) return true;
    const until = acct.invites.get(room.id);
    return until !== undefined && until > Date.now();
  }

  onJoinRoom(acct, d) {
    const room = this.rooms.get(nonEmpty(d.roomId, 64) || '');
    if (!room) return this.refuseJoin(acct, 'That table has closed.');
    if (room.isPrivate && !this.mayEnterPrivate(acct, room)) return this.refuseJoin(acct, 'That table is private.');
    return this.join(acct, room);
  }

  // An invitation lets its holder into a private room for a while.
  addInvite(acct, room) {
    acct.invites.set(room.id, Date.now() + INVITE_MS);
    while (acct.invites.size > 20) acct.invites.delete(acct.invites.keys().next().value);
  }

  onLeave(acct, d) {
    const roomId = text(d.roomId, 64);
    const type = d.type === undefined ? '' : text(d.type, 16);
    const room = acct.room;
    if (!room || room.id !== roomId) {
      // Nothing to leave (the seat went already): send the client home.
      this.log(`RL from ${acct.un}: not at table ${JSON.stringify(d.roomId)}`);
      this.send(acct, { en: 'RL', data: { slot: '', type: '' } });
      return;
    }
    const seat = room.seatOf(acct);
    if (type === 'SWITCH') {
      const target = this.switchRoom(acct, room);
      if (!target) {
        this.log(`RL SWITCH from ${acct.un}: no other table free; staying at ${room.id}`);
        if (seat) this.send(acct, room.joinPayload(acct));
        return;
      }
      if (seat) {
        for (const m of room.members()) this.send(m, { en: 'RL', data: { slot: seat.slot, type: 'SWITCH' } });
        room.unseat(seat);
      }
      room.watchers.delete(acct);
      if (acct.room === room) acct.room = null;
      room.afterSeatLeft();
      this.join(acct, target);
      return;
    }
    if (seat) {
      room.leaveSeat(seat, 'remove');
      return;
    }
    // A watcher leaves.
    room.watchers.delete(acct);
    acct.room = null;
    this.send(acct, { en: 'RL', data: { slot: '', type: '' } });
    this.maybeDispose(room);
  }

  onStandUp(acct, d) {
    const room = acct.room;
    const seat = room && room.id === text(d.roomId, 64) ? room.seatOf(acct) : null;
    if (!seat) return this.log(`SU from ${acct.un}: not seated at ${JSON.stringify(d.roomId)}`);
    room.standUp(seat);
  }

  onBet(acct, d) {
    const room = acct.room;
    let why;
    if (!room || room.id !== text(d.roomId, 64)) why = 'not at this table';
    else why = room.placeBet(acct, int(d.bidType, 0, 1), int(d.bidAmount, 1));
    if (why) {
      this.log(`SB from ${acct.un} refused: ${why}`);
      this.send(acct, { en: 'SB', Message: `Bet refused: ${why}.` });
    }
  }

  onChat(acct, d) {
    const type = int(d.type, 1, 2);
    const msg = chatText(d.msg);
    if (type === null || msg === null) return this.log(`GSM from ${acct.un}: bad "type" or "msg"`);
    const room = acct.room;
    if (type === 2) {
      if (!room || room.id !== text(d.roomId, 64)) return this.log(`GSM from ${acct.un}: not at ${JSON.stringify(d.roomId)}`);
      room.chat.push({ un: acct.un, msg });
      if (room.chat.length > MAX_CHAT) room.chat.shift();
      // The name comes from the account, never from the request.
      for (const m of room.members()) {
        if (m.blocks.has(acct.uid)) continue;
        this.send(m, { en: 'GSM', data: { type: '2', sender_name: acct.un, msg } });
      }
      return;
    }
    this.ctx.social.personalMessage(acct, d.to, msg, { atTable: true });
  }
}

module.exports = { Tables, RANKS, SUITS, payout, rankOf };
