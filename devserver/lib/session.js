'use strict';
// The socket side: sign-in, the binding of a socket to one account, and the
// dispatch of every "req" to its handler.
//
// A socket acts for one account only. It is bound by its sign-in ("GSP",
// "TPSP"), or, because a client does not sign in again after a reconnection,
// by its first request whose "user_id" names an account that has no live
// socket. Any other "user_id" is refused.

const { isObject, text, nonEmpty, displayName } = require('./fields');
const { RequestLimiter } = require('./limits');

const MAX_MESSAGE_TEXT = 64 * 1024;

class Session {
  constructor(ctx) {
    this.ctx = ctx;
    this.accounts = ctx.accounts;
    this.log = ctx.log;
    this.handlers = { ...ctx.tables.handlers(), ...ctx.social.handlers(), ...ctx.lobby.handlers() };
    this.limiter = new RequestLimiter({ log: this.log, limits: ctx.limits });
  }

  attach(io) {
    io.on('connection', (socket) => {
      socket.data.accountId = null;
      socket.on('req', (msg) => {
        try {
          this.onRequest(socket, msg);
        } catch (err) {
          this.log(`request failed: ${err.stack || err}`);
        }
      });
      socket.on('ping', () => socket.emit('pong', {}));
      socket.on('disconnect', () => {
        try {
          this.onDisconnect(socket);
        } catch (err) {
          this.log(`disconnect failed: ${err.stack || err}`);
        }
      });
    });
  }

  onRequest(socket, msg) {
    if (typeof msg === 'string' && msg.length <= MAX_MESSAGE_TEXT) {
      try {
        msg = JSON.parse(msg);
      } catch {
        /* reported below */
      }
    }
    const code = isObject(msg) && typeof msg.en === 'string' ? msg.en : null;
    // Unknown codes and malformed requests share one bucket, so a socket's buckets stay few.
    const known = code === 'GSP' || code === 'TPSP' || (code !== null && Object.prototype.hasOwnProperty.call(this.handlers, code));
    if (!this.limiter.allow(socket.data, known ? code : '?', () => this.who(socket))) return undefined;
    if (code === null) return this.log('req without an "en" code ignored');
    if (!isObject(msg.data)) return this.log(`${code.slice(0, 16)}: no "data" object; ignored`);
    if (code === 'GSP') return this.onGuest(socket, msg.data);
    if (code === 'TPSP') return this.onFacebook(socket, msg.data);
    const handler = Object.prototype.hasOwnProperty.call(this.handlers, code) ? this.handlers[code] : null;
    if (!handler) return this.log(`unknown code ${JSON.stringify(code.slice(0, 16))} ignored`);
    const acct = this.actor(socket, msg.data, code);
    if (!acct) return;
    acct.lastSeen = Date.now();
    handler(acct, msg.data, socket);
  }

  // The account a request acts for, or null (logged) when it may not act.
  // The "user_id" value is the session credential and is never logged.
  actor(socket, data, code) {
    const id = nonEmpty(data.user_id, 64);
    if (id === null) {
      this.log(`${code}: missing "user_id"; refused`);
      return null;
    }
    const bound = socket.data.accountId;
    if (bound) {
      const own = this.accounts.get(bound);
      if (id !== bound || !own) {
        this.log(`${code} from ${own ? own.un : 'a removed account'}: "user_id" is not this connection's account; refused`);
        return null;
      }
      return own;
    }
    const acct = this.accounts.get(id);
    if (!acct || acct.robot) {
      this.log(`${code}: "user_id" names no account; refused`);
      return null;
    }
    if (acct.socket) {
      this.log(`${code}: ${acct.un} is connected elsewhere; refused`);
      return null;
    }
    this.bind(socket, acct);
    this.log(`${acct.un} is back on a new connection`);
    return acct;
  }

  who(socket) {
    const acct = this.accounts.get(socket.data.accountId);
    return acct ? `${acct.un} (${acct.uid})` : `connection ${socket.id}`;
  }

  bind(socket, acct) {
    socket.data.accountId = acct._id;
    acct.socket = socket;
  }

  // The socket no longer speaks for its account (it went, or signed in as another).
  release(socket) {
    const acct = this.accounts.get(socket.data.accountId);
    socket.data.accountId = null;
    if (acct && acct.socket === socket) {
      acct.socket = null;
      acct.lastSeen = Date.now();
      this.ctx.tables.onDrop(acct);
    }
  }

  onDisconnect(socket) {
    this.release(socket);
  }

  // A device id is a name, not a password: a known device proves itself with
  // the secret ("secret") issued at its first sign-in.
  onGuest(socket, d) {
    const sno = nonEmpty(d.sno, 128);
    if (sno === null) return this.log('GSP without a usable "sno"; ignored');
    if (d.ult !== undefined && d.ult !== 'guest') this.log(`GSP with "ult" ${JSON.stringify(text(d.ult, 16))}; taken as a guest sign-in`);
    let acct = this.accounts.bySno.get(sno);
    let secret = null;
    if (!acct) {
      const refusal = this.accounts.mayCreate(socket.data);
      if (refusal) {
        this.log(`GSP: no new account (${refusal})`);
        socket.emit('res', { en: 'GSP', Message: refusal });
        return;
      }
      acct = this.accounts.createGuest(sno);
      this.accounts.noteCreated(socket.data);
      secret = this.accounts.issueGuestSecret(acct);
    } else if (!acct.secretHash) {
      // Kept from before device secrets: its next sign-in gets one.
      this.log(`GSP: ${acct.un} had no device secret; one is issued`);
      secret = this.accounts.issueGuestSecret(acct);
    } else if (!this.accounts.guestSecretMatches(acct, d.secret)) {
      this.log('GSP for a known device without its secret; refused');
      socket.emit('res', { en: 'GSP', Message: 'This device could not prove its guest account.' });
      return;
    }
    this.signIn(socket, acct, 'GSP', secret);
  }

  // A fresh Facebook sign-in proves itself with its access token ("fb_token"),
  // checked against the Graph emulation; the device that proved it gets a
  // secret with which it may later sign in to that account with its saved
  // settings alone. A Facebook id and a device id are no secrets (friends see
  // the one, recordings held the other), so they take over no account.
  onFacebook(socket, d) {
    const tId = nonEmpty(d.tId, 64);
    if (tId === null || !/^[0-9A-Za-z_.-]+$/.test(tId)) return this.log('TPSP without a usable "tId"; ignored');
    const sno = nonEmpty(d.sno, 128);
    let proven = false;
    if (d.fb_token !== undefined) {
      const user = this.ctx.graph.userForToken(nonEmpty(d.fb_token, 512));
      if (!user || user.id !== tId) return this.refuseFacebook(socket, 'an access token that is not this Facebook user\'s');
      proven = true;
    }
    let acct = this.accounts.byTid.get(tId);
    if (!proven && !(acct && sno && this.accounts.trustsDevice(acct, sno, d.secret))) {
      return this.refuseFacebook(socket, 'no access token, from a device that has not proved this Facebook account');
    }
    const name = displayName(d.un);
    // Only pictures of this server: a picture address is fetched by every
    // client that shows this player.
    const ppText = text(d.pp, 512);
    const pp = ppText && /^\/(avatars|uploads)\/[0-9A-Za-z._-]+$/.test(ppText) ? ppText : null;
    const email = text(d.email, 254) || '';
    if (!acct) {
      // A guest who links Facebook keeps the guest account (chips, friends).
      const current = this.accounts.get(socket.data.accountId);
      // The device's guest only when the device proves it.
      const deviceGuest = sno ? this.accounts.bySno.get(sno) : null;
      const provenGuest = deviceGuest && this.accounts.guestSecretMatches(deviceGuest, d.secret) ? deviceGuest : null;
      const guest = [current, provenGuest].find((a) => a && !a.tId && !a.robot);
      if (guest) this.accounts.linkFacebook(guest, tId, name, pp, email);
      acct = guest || this.accounts.createFacebook(tId, name, pp, email);
    } else if (email && email !== acct.email) {
      acct.email = email;
      this.accounts.touch();
    }
    const secret = proven && sno ? this.accounts.trustDevice(acct, sno, d.secret) : null;
    this.signIn(socket, acct, 'TPSP', secret);
  }

  // The client forgets its remembered login on "logout" and asks again.
  refuseFacebook(socket, why) {
    this.log(`TPSP with ${why}; refused`);
    socket.emit('res', { en: 'logout' });
  }

  // secret: a newly issued device secret, handed over with the answer only.
  signIn(socket, acct, code, secret = null) {
    const previous = this.accounts.get(socket.data.accountId);
    if (previous && previous !== acct) this.release(socket);
    if (acct.socket && acct.socket !== socket) {
      // The same account on another connection: the older one is signed out.
      const old = acct.socket;
      this.release(old);
      old.emit('res', { en: 'logout' });
      this.log(`${acct.un} signed in on another connection; the older one is logged out`);
    }
    this.bind(socket, acct);
    acct.lastSeen = Date.now();
    const room = acct.room;
    this.log(`${acct.un} (${acct.uid}) signed in with ${code}`);
    const seated = Boolean(room && room.seatOf(acct));
    const answer = {
      en: code,
      IR: seated,
      gameTableInfo: this.ctx.tables.gameTableInfo(),
      data: {
        _id: acct._id,
        un: acct.un,
        uid: acct.uid,
        userID: String(acct.userID),
        is_robot: false,
        coins: acct.coins,
        pp: acct.pp,
        chips: acct.chips,
        result: { gp: acct.gp, gw: acct.gw },
        roomId: seated ? room.id : '',
      },
    };
    if (secret) answer.secret = secret;
    socket.emit('res', answer);
  }
}

module.exports = { Session };
