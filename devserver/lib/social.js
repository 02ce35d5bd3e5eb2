'use strict';
// Friends, requests, blocking, profiles, invitations, personal messages and
// notifications.

const { int, text, nonEmpty, textList, chatText, bool } = require('./fields');

const MAX_INVITES_PER_REQUEST = 10;
// Robots have no socket: the friend list names each by this prefix and its
// uid, so that a friend can invite it like anybody online.
const ROBOT_SOCKET = 'robot:';
// What a robot writes back to a personal message.
const ROBOT_REPLIES = [
  'Hi! Good luck at the table.',
  'Thanks for the message!',
  'Andar has been lucky for me today.',
  'See you at the next deal.',
  'Bahar all the way!',
];

class Social {
  constructor(ctx) {
    this.ctx = ctx;
    this.accounts = ctx.accounts;
    this.graph = ctx.graph;
    this.log = ctx.log;
    this.send = ctx.send;
    this.rng = ctx.rng.fork('social');
    this.timers = new Set();
  }

  // A robot answers after a human pause (short with --fast).
  later(fn, ms) {
    const t = setTimeout(() => {
      this.timers.delete(t);
      fn();
    }, this.ctx.fast ? Math.min(ms, 300) : ms);
    this.timers.add(t);
  }

  stop() {
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
  }

  // ---- relations ----

  // Facebook friends of acct among tIds, as the Graph knows them: a client
  // cannot widen its circle by listing ids that are not its friends.
  facebookFriends(acct, tIds) {
    const out = [];
    if (!acct.tId || !tIds) return out;
    const real = this.graph.friendIds(acct.tId);
    const seen = new Set();
    for (const id of tIds) {
      if (seen.has(id) || !real.has(id)) continue;
      seen.add(id);
      const friend = this.accounts.byTid.get(id);
      if (friend && friend !== acct) out.push(friend);
    }
    return out;
  }

  isFriend(a, b) {
    if (a.friends.has(b._id)) return true;
    return Boolean(a.tId && b.tId && this.graph.friendIds(a.tId).has(b.tId));
  }

  // The other account of a request: "other_id" first, then "other_uid".
  other(acct, d, code) {
    const other = this.accounts.byAny(text(d.other_id, 64)) || this.accounts.byAny(text(d.other_uid, 64));
    if (!other) {
      this.log(`${code} from ${acct.un}: no such player ${JSON.stringify(d.other_id)}`);
      return null;
    }
    if (other === acct) {
      this.log(`${code} from ${acct.un}: names the player itself`);
      return null;
    }
    return other;
  }

  // ---- requests ----

  handlers() {
    return {
      UP: (a, d) => this.onProfile(a, d),
      SFR: (a, d) => this.onFriendRequest(a, d),
      UF: (a, d) => this.onUnfriend(a, d),
      BU: (a, d) => this.onBlock(a, d),
      UBU: (a, d) => this.onUnblock(a, d),
      AFR: (a, d) => this.onAnswerRequest(a, d),
      FL: (a, d) => this.onFriendList(a, d),
      LFR: (a) => this.onRequestList(a),
      IF: (a, d) => this.onInvite(a, d),
      SM: (a, d) => this.personalMessage(a, d.other_id, chatText(d.msg), { atTable: false }),
      NL: (a) => this.onNotificationList(a),
      NC: (a) => this.sendCount(a),
      RN: (a, d) => this.onRemoveNotification(a, d),
    };
  }

  onProfile(acct, d) {
    const other = this.accounts.byAny(text(d.other_id, 64));
    if (!other) return this.log(`UP from ${acct.un}: no such player ${JSON.stringify(d.other_id)}`);
    const self = other === acct;
    const flag = (v) => (v ? '1' : '0');
    let isAccept = '0';
    if (!self && acct.requestsOut.has(other._id)) isAccept = '1';
    else if (!self && acct.requestsIn.has(other._id)) isAccept = '2';
    this.send(acct, {
      en: 'UP',
      data: {
        isFriend: flag(!self && this.isFriend(acct, other)),
        isBlocked: flag(!self && acct.blocks.has(other.uid)),
        isAccept,
        is_robot: other.robot,
        isOtherUserBlock: flag(!self && other.blocks.has(acct.uid)),
        _id: this.accounts.idFor(other, acct),
        uid: other.uid,
        pp: other.pp,
        un: other.un,
        chips: other.chips,
        result: { gp: other.gp, gw: other.gw },
      },
    });
  }

  onFriendRequest(acct, d) {
    const other = this.other(acct, d, 'SFR');
    if (!other) return;
    if (d.is_robot !== undefined && bool(d.is_robot) === null) this.log(`SFR from ${acct.un}: "is_robot" is not a boolean; ignored`);
    if (this.accounts.blockedEitherWay(acct, other)) return this.log(`SFR from ${acct.un}: blocked`);
    if (this.isFriend(acct, other)) return;
    // Robots, and players who asked first, make it a friendship at once.
    if (other.robot || acct.requestsIn.has(other._id)) {
      if (!this.accounts.makeFriends(acct, other)) this.log(`SFR from ${acct.un}: friend list full`);
      return;
    }
    if (!this.accounts.addRequest(acct, other)) this.log(`SFR from ${acct.un}: too many open requests`);
  }

  onUnfriend(acct, d) {
    const other = this.other(acct, d, 'UF');
    if (!other) return;
    this.accounts.unfriend(acct, other);
    this.accounts.dropRequest(acct, other);
    this.accounts.dropRequest(other, acct);
  }

  onBlock(acct, d) {
    const other = this.other(acct, d, 'BU');
    if (other && !this.accounts.block(acct, other)) this.log(`BU from ${acct.un}: block list full`);
  }

  onUnblock(acct, d) {
    const other = this.other(acct, d, 'UBU');
    if (other) this.accounts.unblock(acct, other);
  }

  onAnswerRequest(acct, d) {
    const other = this.other(acct, d, 'AFR');
    const ia = int(d.IA, 0, 1);
    if (!other) return;
    if (ia === null) return this.log(`AFR from ${acct.un}: "IA" must be 0 or 1`);
    if (!acct.requestsIn.has(other._id)) return this.log(`AFR from ${acct.un}: no request from ${other.un}`);
    if (ia === 1) {
      if (!this.accounts.makeFriends(acct, other)) this.log(`AFR from ${acct.un}: friend list full`);
    } else {
      this.accounts.dropRequest(other, acct);
    }
  }

  friendRow(acct, friend, fbFriend) {
    const room = friend.room;
    return {
      _id: this.accounts.idFor(friend, acct),
      un: friend.un,
      uid: friend.uid,
      pp: friend.pp,
      socketId: friend.socket ? friend.socket.id : friend.robot ? ROBOT_SOCKET + friend.uid : '',
      roomId: room ? room.id : '',
      chips: friend.chips,
      tId: fbFriend ? friend.tId : '',
      tbl_type: room && room.isPrivate ? '1' : '0',
    };
  }

  onFriendList(acct, d) {
    const tIds = d.tIds === undefined ? [] : textList(d.tIds, 5000, 64);
    if (tIds === null) return this.log(`FL from ${acct.un}: "tIds" must be an array of strings`);
    const fb = new Set(this.facebookFriends(acct, tIds));
    const rows = [];
    const listed = new Set();
    const add = (friend) => {
      if (listed.has(friend)) return;
      listed.add(friend);
      rows.push(this.friendRow(acct, friend, fb.has(friend)));
    };
    for (const id of acct.friends) {
      const f = this.accounts.get(id);
      if (f) add(f);
    }
    for (const f of fb) add(f);
    // Blocked players are listed too: the client's blocked tab is built from them.
    for (const uid of acct.blocks) {
      const f = this.accounts.byUid.get(uid);
      if (f) add(f);
    }
    this.send(acct, { en: 'FL', data: rows, block: [...acct.blocks] });
  }

  onRequestList(acct) {
    const rows = [];
    for (const id of acct.requestsIn) {
      const r = this.accounts.get(id);
      if (!r || this.accounts.blockedEitherWay(acct, r)) continue;
      rows.push({ _id: this.accounts.idFor(r, acct), un: r.un, uid: r.uid, pp: r.pp, socketId: r.socket ? r.socket.id : '', chips: r.chips });
    }
    this.send(acct, { en: 'LFR', data: rows });
  }

  // "IF" goes to the sockets named in "ifsids", but only to friends of the
  // inviter who have not blocked (or been blocked by) the inviter.
  onInvite(acct, d) {
    const sids = textList(d.ifsids, MAX_INVITES_PER_REQUEST, 64);
    const room = acct.room;
    if (sids === null) return this.log(`IF from ${acct.un}: "ifsids" must be an array of at most ${MAX_INVITES_PER_REQUEST} strings`);
    if (!room || room.id !== text(d.roomId, 64) || !room.seatOf(acct)) {
      return this.log(`IF from ${acct.un}: not seated at ${JSON.stringify(d.roomId)}`);
    }
    for (const sid of sids) {
      if (sid.startsWith(ROBOT_SOCKET)) {
        this.inviteRobot(acct, this.accounts.byUid.get(sid.slice(ROBOT_SOCKET.length)), room);
        continue;
      }
      const socket = this.ctx.socketById(sid);
      const target = socket && this.accounts.get(socket.data.accountId);
      if (!target || target.socket !== socket || target === acct) {
        this.log(`IF from ${acct.un}: socket ${JSON.stringify(sid)} is not a signed-in player`);
        continue;
      }
      if (!this.isFriend(acct, target) || this.accounts.blockedEitherWay(acct, target)) {
        this.log(`IF from ${acct.un}: ${target.un} is not a friend`);
        continue;
      }
      this.ctx.tables.addInvite(target, room);
      // The boot value is the table's, whatever the request said.
      this.send(target, { en: 'IF', un: acct.un, pp: acct.pp, roomId: room.id, bootvalue: room.boot });
    }
  }

  // A robot friend takes an invitation now and then, leaving the seat it
  // has, if the table still has a seat when it comes.
  inviteRobot(acct, robot, room) {
    if (!robot || !robot.robot || !this.isFriend(acct, robot) || this.accounts.blockedEitherWay(acct, robot)) {
      return this.log(`IF from ${acct.un}: no robot friend by that id`);
    }
    if (robot.room === room || !this.rng.chance(0.6)) return this.log(`robot ${robot.un} lets ${acct.un}'s invitation pass`);
    this.later(() => {
      if (robot.room === room || !this.ctx.tables.rooms.has(room.id) || room.freeSlot() < 0) return;
      const from = robot.room;
      if (from && from.seatOf(robot)) from.leave(robot);
      this.log(`robot ${robot.un} takes ${acct.un}'s invitation to ${room.id}`);
      room.sit(robot);
    }, 2000);
  }

  // A robot writes back to a personal message.
  robotReply(robot, acct) {
    this.later(() => {
      if (!this.accounts.get(acct._id) || this.accounts.blockedEitherWay(acct, robot)) return;
      const msg = this.rng.pick(ROBOT_REPLIES);
      this.accounts.addNotification(acct, robot, msg);
      if (acct.room && robot.room === acct.room && acct.socket) {
        this.send(acct, { en: 'GSM', data: { type: '1', sender_name: robot.un, msg } });
      }
      if (acct.socket) this.sendCount(acct);
    }, 2500);
  }

  // "SM" from the home screen and "GSM" type 1 at a table both end as a
  // notification; at a table the addressee sitting there also sees the bubble.
  personalMessage(acct, to, msg, { atTable }) {
    const other = this.accounts.byAny(text(to, 64));
    if (msg === null) return this.log(`personal message from ${acct.un}: bad "msg"`);
    if (!other || other === acct) return this.log(`personal message from ${acct.un}: no addressee ${JSON.stringify(to)}`);
    if (this.accounts.blockedEitherWay(acct, other)) return this.log(`personal message from ${acct.un}: blocked`);
    if (other.robot) return this.robotReply(other, acct);
    this.accounts.addNotification(other, acct, msg);
    if (atTable && acct.room && other.room === acct.room && other.socket) {
      this.send(other, { en: 'GSM', data: { type: '1', sender_name: acct.un, msg } });
    }
    this.sendCount(other);
  }

  onNotificationList(acct) {
    const rows = acct.notifications.map((n) => {
      const from = this.accounts.get(n.from);
      return {
        _id: n._id,
        from: from ? this.accounts.idFor(from, acct) : '',
        type: n.type,
        msg: n.msg,
        status: n.status,
        user_data: { pp: from ? from.pp : '/avatars/1.png', un: from ? from.un : 'Former player' },
      };
    });
    this.send(acct, { en: 'NL', data: rows });
    // Shown now, so read: the "NC" that follows the screen's closing counts 0.
    for (const n of acct.notifications) n.status = 'read';
    this.accounts.touch();
  }

  sendCount(acct) {
    this.send(acct, { en: 'NC', urmsg: this.accounts.unreadCount(acct) });
  }

  onRemoveNotification(acct, d) {
    const id = nonEmpty(d.noti_id, 64);
    const i = acct.notifications.findIndex((n) => n._id === id);
    if (i < 0) return this.log(`RN from ${acct.un}: no notification ${JSON.stringify(d.noti_id)}`);
    acct.notifications.splice(i, 1);
    this.accounts.touch();
  }
}

module.exports = { Social };
