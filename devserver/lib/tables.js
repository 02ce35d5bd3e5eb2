'use strict';
// Tables: the catalogue, the rooms (one per public table, more of a stake when
// its tables are full, private rooms), joining and leaving, seats kept for a
// grace period after a dropped link, and the table requests.

const crypto = require('node:crypto');
const { int, text, nonEmpty, chatText } = require('./fields');
const { AVATAR_COUNT } = require('./graph');

const { Room, SEATS, MAX_CHAT, RANKS, SUITS, payout, rankOf } = require('./room');

const MAX_PRIVATE_ROOMS = 200;
const MAX_SPARE_ROOMS = 200; // extra public tables opened by quick play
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
    if (!(room.isPrivate || room.spare) || room.closed) return;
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
    old.leave(acct, { tellSelf: false });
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
      room.leave(acct);
    });
  }

  // Quick play: the stake by the balance, then the table of that stake with
  // most people and a seat for a person; when all are full, another table of
  // the same stake opens. Returns { room } or { refusal }.
  quickRoom(acct) {
    const boots = [...new Set(CATALOGUE.map((t) => t.boot))];
    const affordable = boots.filter((b) => b <= acct.chips);
    if (!affordable.length) return { refusal: `You need at least ${Math.min(...boots)} chips to play.` };
    const roomy = affordable.filter((b) => acct.chips >= b * 20);
    const boot = roomy.length ? Math.max(...roomy) : Math.min(...affordable);
    const same = [...this.rooms.values()].filter((r) => !r.isPrivate && r.boot === boot && r.humansSeated() < SEATS);
    same.sort((a, b) => b.humansSeated() - a.humansSeated() || Number(a.spare) - Number(b.spare));
    if (same.length) return { room: same[0] };
    const room = this.openSpare(boot);
    if (!room) return { refusal: `Every table of ${boot} chips is full right now. Try again in a moment.` };
    return { room };
  }

  // Another public table of a stake whose tables are all full; it has no
  // robots and closes when nobody is left, like a private room.
  openSpare(boot) {
    let spares = 0;
    for (const r of this.rooms.values()) if (r.spare) spares++;
    if (spares >= MAX_SPARE_ROOMS) return null;
    const base = CATALOGUE.find((t) => t.boot === boot);
    let n = 2;
    while (this.rooms.has(`${base._id}-${n}`)) n++;
    const id = `${base._id}-${n}`;
    const room = new Room(this, { id, table: { _id: id, tblname: `${base.tblname} ${n}`, boot }, isPrivate: false, rng: this.ctx.rng.fork(id) });
    room.spare = true;
    this.rooms.set(id, room);
    this.log(`every table of ${boot} chips is full; opened ${id}`);
    return room;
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
      const { room, refusal } = this.quickRoom(acct);
      if (!room) return this.refuseJoin(acct, refusal);
      if (!this.join(acct, room)) this.maybeDispose(room);
      return undefined;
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
      room.leave(acct, { type: 'SWITCH' });
      this.join(acct, target);
      return;
    }
    // A watcher is told it is at no seat.
    if (!seat) this.send(acct, { en: 'RL', data: { slot: '', type: '' } });
    room.leave(acct);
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
