'use strict';
// Player accounts: identity, balance, social graph, notifications, chip history
// and daily bonus, with optional persistence to a state file (--state).

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { AVATAR_COUNT } = require('./graph');

const START_CHIPS = 10000;
const MAX_ACCOUNTS = 20000; // humans; the least recently seen unplayed guest goes first
const MAX_NEW_PER_CONNECTION = 3;
const MAX_NEW_PER_MINUTE = 600; // the whole server
const MAX_REWARD_PER_HOUR = 2000; // reward chips per account (twenty watched advertisements)
const HOUR_MS = 3600000;
const MAX_HISTORY = 50;
const MAX_NOTIFICATIONS = 100;
const MAX_REQUESTS = 100;
const MAX_FRIENDS = 500;
const MAX_BLOCKS = 500;
const MAX_FB_DEVICES = 20; // devices remembered per Facebook account
const DAY_MS = 86400000;
const MAX_UPLOAD = 2 * 1024 * 1024; // one picture
const MAX_UPLOAD_TOTAL = 64 * 1024 * 1024; // all pictures together

// The seven-day cycle of the daily bonus.
const BONUS_AMOUNTS = [500, 750, 1000, 1500, 2000, 3000, 5000];

function newId() {
  return crypto.randomBytes(12).toString('hex');
}

// A device id names a device; the secret issued with its first sign-in proves
// it. Only a digest is kept.
function newSecret() {
  return crypto.randomBytes(24).toString('base64url');
}

function digest(secret) {
  return crypto.createHash('sha256').update(secret).digest('hex');
}

function secretMatches(secret, hash) {
  if (typeof secret !== 'string' || !secret || typeof hash !== 'string') return false;
  const a = Buffer.from(digest(secret), 'hex');
  const b = Buffer.from(hash, 'hex');
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

function newUid() {
  // Public and shown to others: short, no look-alike letters.
  const alphabet = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
  const bytes = crypto.randomBytes(8);
  let s = 'KT';
  for (const b of bytes) s += alphabet[b % alphabet.length];
  return s;
}

function pad(n, w = 2) {
  return String(n).padStart(w, '0');
}

// Local date-time with its offset, e.g. 2024-05-01T15:30:00.000+05:30.
function isoWithOffset(ms) {
  const d = new Date(ms);
  const off = -d.getTimezoneOffset();
  const sign = off >= 0 ? '+' : '-';
  const abs = Math.abs(off);
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}` +
    `T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}.${pad(d.getMilliseconds(), 3)}` +
    `${sign}${pad(Math.floor(abs / 60))}:${pad(abs % 60)}`
  );
}

// The whole file or nothing: a temporary file, fsync, rename.
function writeAtomically(file, text) {
  const dir = path.dirname(path.resolve(file));
  const tmp = path.join(dir, `.${path.basename(file)}.${process.pid}.tmp`);
  const fd = fs.openSync(tmp, 'w', 0o600);
  try {
    fs.writeSync(fd, text);
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  fs.renameSync(tmp, file);
}

class Accounts {
  constructor({ log, statePath = null, now = () => Date.now(), maxAccounts = MAX_ACCOUNTS }) {
    this.log = log;
    this.maxAccounts = maxAccounts;
    this.statePath = statePath;
    this.now = now;
    this.dayOffset = 0; // moved by /debug/day to test the bonus cycle
    this.byId = new Map();
    this.byUid = new Map();
    this.bySno = new Map();
    this.byTid = new Map();
    this.nextUserNumber = 100001;
    this.uploads = new Map(); // key -> { type, data, owner }
    this.uploadBytes = 0;
    this.dirty = false;
    this.saveTimer = null;
    this.created = []; // creation times within the last minute
    // Balance changes are appended to the journal before they are announced,
    // so that a killed server loses none of them; a save folds it in.
    this.journalPath = statePath ? `${statePath}.journal` : null;
    this.journalFd = null;
    this.seq = 0;
    this.savedSeq = 0;
    this.openBets = new Map(); // "<deal> <account _id>" -> { deal, id, amount }
  }

  // ---- calendar ----

  today() {
    const t = this.now();
    const off = new Date(t).getTimezoneOffset() * 60000;
    return Math.floor((t - off) / DAY_MS) + this.dayOffset;
  }

  weekKey() {
    // Weeks start on Monday; day 0 of the epoch was a Thursday.
    return Math.floor((this.today() + 3) / 7);
  }

  // ---- creation and lookup ----

  _blank(fields) {
    const n = this.nextUserNumber++;
    const acct = {
      _id: newId(),
      uid: newUid(),
      userID: n,
      un: `Guest${pad(n % 10000, 4)}`,
      pp: `/avatars/${1 + (n % AVATAR_COUNT)}.png`,
      chips: START_CHIPS,
      coins: 0,
      gp: 0,
      gw: 0,
      robot: false,
      sno: null,
      secretHash: null, // of the guest device's secret
      tId: null,
      fbDevices: new Map(), // sno -> digest of that device's secret
      email: '',
      createdAt: this.now(),
      lastSeen: this.now(),
      friends: new Set(),
      requestsIn: new Set(),
      requestsOut: new Set(),
      blocks: new Set(),
      notifications: [],
      history: [],
      bonus: { lastDay: null, index: -1 },
      week: { key: this.weekKey(), chips: 0 },
      rewards: [], // { t, rc } of the last hour
      // Not persisted: live connection, table and invitations.
      socket: null,
      room: null,
      invites: new Map(),
      ...fields,
    };
    this._index(acct);
    if (!acct.robot) {
      this.addHistory(acct, 'Welcome chips', START_CHIPS, 'Credit');
      this.journal([acct]);
    }
    this.touch();
    return acct;
  }

  // Whether conn (a connection's data) may create one more account: null, or
  // the reason it may not. Makes room by evicting when the server is full.
  mayCreate(conn) {
    const now = this.now();
    while (this.created.length && this.created[0] <= now - 60000) this.created.shift();
    if ((conn.accountsCreated || 0) >= MAX_NEW_PER_CONNECTION) return 'Too many new accounts from this connection.';
    if (this.created.length >= MAX_NEW_PER_MINUTE) return 'Too many new accounts right now. Try again in a minute.';
    if (!this._evictIfFull()) return 'The server is full. Try again later.';
    return null;
  }

  noteCreated(conn) {
    conn.accountsCreated = (conn.accountsCreated || 0) + 1;
    this.created.push(this.now());
  }

  _unindex(acct) {
    this.byId.delete(acct._id);
    this.byUid.delete(acct.uid);
    if (acct.sno) this.bySno.delete(acct.sno);
    if (acct.tId) this.byTid.delete(acct.tId);
  }

  _index(acct) {
    this.byId.set(acct._id, acct);
    this.byUid.set(acct.uid, acct);
    if (acct.sno) this.bySno.set(acct.sno, acct);
    if (acct.tId) this.byTid.set(acct.tId, acct);
  }

  createGuest(sno) {
    return this._blank({ sno });
  }

  createFacebook(tId, name, pp, email) {
    const acct = this._blank({ tId, email: email || '' });
    if (name) acct.un = name;
    if (pp) acct.pp = pp;
    return acct;
  }

  createRobot(name, avatar, chips) {
    return this._blank({ robot: true, un: name, pp: `/avatars/${avatar}.png`, chips });
  }

  // A guest account becomes the Facebook account of tId: it keeps its chips
  // and friends, and the device signs in as a new guest from now on.
  linkFacebook(acct, tId, name, pp, email) {
    if (acct.sno) this.bySno.delete(acct.sno);
    acct.sno = null;
    acct.secretHash = null;
    acct.tId = tId;
    this.byTid.set(tId, acct);
    if (name) acct.un = name;
    if (pp) acct.pp = pp;
    if (email) acct.email = email;
    this.touch();
  }

  // A new secret for the guest device of acct; the caller hands it to that device.
  issueGuestSecret(acct) {
    const secret = newSecret();
    acct.secretHash = digest(secret);
    this.touch();
    return secret;
  }

  guestSecretMatches(acct, secret) {
    return secretMatches(secret, acct.secretHash);
  }

  // A device (its "sno") that proved this Facebook account with a token, and
  // the secret it proves itself with from then on: null when the one it sent
  // still stands, else a new one for the caller to hand over.
  trustDevice(acct, sno, secret) {
    if (this.trustsDevice(acct, sno, secret)) return null;
    const fresh = newSecret();
    acct.fbDevices.delete(sno);
    acct.fbDevices.set(sno, digest(fresh));
    while (acct.fbDevices.size > MAX_FB_DEVICES) acct.fbDevices.delete(acct.fbDevices.keys().next().value);
    this.touch();
    return fresh;
  }

  trustsDevice(acct, sno, secret) {
    return acct.fbDevices.has(sno) && secretMatches(secret, acct.fbDevices.get(sno));
  }

  get(id) {
    return typeof id === 'string' ? this.byId.get(id) || null : null;
  }

  // Other players are named by their public uid on the wire; the own _id
  // is accepted too.
  byAny(id) {
    if (typeof id !== 'string') return null;
    return this.byId.get(id) || this.byUid.get(id) || null;
  }

  // What a viewer is told as another account's "id": the viewer's own
  // _id for itself, the public uid for everyone else, so that no account's
  // _id (the session credential) ever reaches another player.
  idFor(acct, viewer) {
    return viewer && acct === viewer ? acct._id : acct.uid;
  }

  // Only a guest that never played and holds no more than its start grant may
  // go, the one unseen longest first. False when there is no room for one more.
  _evictIfFull() {
    let humans = 0;
    for (const a of this.byId.values()) if (!a.robot) humans++;
    if (humans < this.maxAccounts) return true;
    let victim = null;
    for (const a of this.byId.values()) {
      if (a.robot || a.tId || a.socket || a.room || a.gp > 0 || a.chips > START_CHIPS) continue;
      if (!victim || a.lastSeen < victim.lastSeen) victim = a;
    }
    if (!victim) return false;
    this.remove(victim);
    return true;
  }

  remove(acct) {
    this._unindex(acct);
    for (const [key, up] of this.uploads) if (up.owner === acct._id) this._dropUpload(key);
    for (const other of this.byId.values()) {
      other.friends.delete(acct._id);
      other.requestsIn.delete(acct._id);
      other.requestsOut.delete(acct._id);
    }
    this.touch();
  }

  // ---- chips ----

  addHistory(acct, msg, chips, type) {
    if (acct.robot) return;
    acct.history.unshift({ createdOn: isoWithOffset(this.now()), msg, chips, type });
    if (acct.history.length > MAX_HISTORY) acct.history.length = MAX_HISTORY;
    this.touch();
  }

  credit(acct, amount, msg) {
    acct.chips += amount;
    this.addHistory(acct, msg, amount, 'Credit');
    this.journal([acct]);
  }

  // Reward chips within the hourly cap: true when credited, false when the
  // cap is reached.
  reward(acct, rc) {
    const now = this.now();
    acct.rewards = acct.rewards.filter((r) => r.t > now - HOUR_MS);
    const got = acct.rewards.reduce((sum, r) => sum + r.rc, 0);
    if (got + rc > MAX_REWARD_PER_HOUR) return false;
    acct.rewards.push({ t: now, rc });
    this.credit(acct, rc, 'Reward chips');
    return true;
  }

  weekChips(acct) {
    return acct.week.key === this.weekKey() ? acct.week.chips : 0;
  }

  addWeekChips(acct, amount) {
    const key = this.weekKey();
    if (acct.week.key !== key) acct.week = { key, chips: 0 };
    acct.week.chips += amount;
  }

  // ---- daily bonus ----

  // { open, index } where index is today's place in the cycle.
  bonusStatus(acct) {
    const today = this.today();
    const { lastDay, index } = acct.bonus;
    if (lastDay === today) return { open: false, index };
    const next = lastDay === today - 1 ? (index + 1) % BONUS_AMOUNTS.length : 0;
    return { open: true, index: next };
  }

  collectBonus(acct) {
    const st = this.bonusStatus(acct);
    if (!st.open) return null;
    const amount = BONUS_AMOUNTS[st.index];
    acct.bonus = { lastDay: this.today(), index: st.index };
    this.credit(acct, amount, `Daily bonus, day ${st.index + 1}`);
    return amount;
  }

  // ---- relations (kept symmetric here so that callers cannot half-apply them) ----

  makeFriends(a, b) {
    if (a.friends.size >= MAX_FRIENDS || b.friends.size >= MAX_FRIENDS) return false;
    a.friends.add(b._id);
    b.friends.add(a._id);
    a.requestsIn.delete(b._id);
    a.requestsOut.delete(b._id);
    b.requestsIn.delete(a._id);
    b.requestsOut.delete(a._id);
    this.touch();
    return true;
  }

  unfriend(a, b) {
    a.friends.delete(b._id);
    b.friends.delete(a._id);
    this.touch();
  }

  addRequest(from, to) {
    if (to.requestsIn.size >= MAX_REQUESTS || from.requestsOut.size >= MAX_REQUESTS) return false;
    to.requestsIn.add(from._id);
    from.requestsOut.add(to._id);
    this.touch();
    return true;
  }

  dropRequest(from, to) {
    to.requestsIn.delete(from._id);
    from.requestsOut.delete(to._id);
    this.touch();
  }

  block(a, b) {
    if (a.blocks.size >= MAX_BLOCKS) return false;
    a.blocks.add(b.uid);
    this.dropRequest(a, b);
    this.dropRequest(b, a);
    return true;
  }

  unblock(a, b) {
    a.blocks.delete(b.uid);
    this.touch();
  }

  blockedEitherWay(a, b) {
    return a.blocks.has(b.uid) || b.blocks.has(a.uid);
  }

  // ---- notifications ----

  addNotification(to, from, msg) {
    to.notifications.unshift({ _id: newId(), from: from._id, type: 'message', msg, status: 'unread', createdOn: this.now() });
    if (to.notifications.length > MAX_NOTIFICATIONS) to.notifications.length = MAX_NOTIFICATIONS;
    this.touch();
  }

  unreadCount(acct) {
    let n = 0;
    for (const x of acct.notifications) if (x.status === 'unread') n++;
    return n;
  }

  // ---- uploaded pictures ----

  putUpload(owner, type, data) {
    for (const [key, up] of this.uploads) if (up.owner === owner._id) this._dropUpload(key);
    const key = crypto.randomBytes(12).toString('hex');
    const ext = type === 'image/png' ? 'png' : 'jpg';
    this.uploads.set(key, { type, data, owner: owner._id, ext });
    this.uploadBytes += data.length;
    // Oldest pictures go first when the total is over the cap.
    while (this.uploadBytes > MAX_UPLOAD_TOTAL && this.uploads.size > 1) {
      const oldest = this.uploads.keys().next().value;
      const up = this.uploads.get(oldest);
      const acct = this.byId.get(up.owner);
      this._dropUpload(oldest);
      if (acct && acct.pp.startsWith(`/uploads/${oldest}.`)) acct.pp = `/avatars/${1 + (acct.userID % AVATAR_COUNT)}.png`;
    }
    owner.pp = `/uploads/${key}.${ext}`;
    this.touch();
    return owner.pp;
  }

  getUpload(name) {
    const m = /^([0-9a-f]{24})\.(png|jpg)$/.exec(name);
    if (!m) return null;
    const up = this.uploads.get(m[1]);
    return up && up.ext === m[2] ? up : null;
  }

  _dropUpload(key) {
    const up = this.uploads.get(key);
    if (!up) return;
    this.uploadBytes -= up.data.length;
    this.uploads.delete(key);
  }

  // ---- persistence ----

  touch() {
    this.dirty = true;
  }

  // What the state file and the journal keep of an account.
  record(a) {
    return {
      _id: a._id, uid: a.uid, userID: a.userID, un: a.un, pp: a.pp, chips: a.chips, coins: a.coins,
      gp: a.gp, gw: a.gw, sno: a.sno, secretHash: a.secretHash, tId: a.tId, fbDevices: [...a.fbDevices], email: a.email,
      createdAt: a.createdAt, lastSeen: a.lastSeen,
      friends: [...a.friends], requestsIn: [...a.requestsIn], requestsOut: [...a.requestsOut],
      blocks: [...a.blocks], notifications: a.notifications, history: a.history,
      bonus: a.bonus, week: a.week, rewards: a.rewards,
    };
  }

  // An account from its record; null for what is no account of a person, and
  // an exception naming the member for a record that cannot be read.
  fromRecord(r) {
    if (!r || typeof r._id !== 'string' || typeof r.uid !== 'string' || r.robot) return null;
    const list = (name) => {
      const v = r[name];
      if (v === undefined || v === null) return [];
      if (!Array.isArray(v)) throw new Error(`"${name}" is not a list`);
      return v;
    };
    const ids = (name) => list(name).filter((x) => typeof x === 'string');
    // Devices of records older than device secrets carry no digest: such a device proves itself with a token again.
    const devices = list('fbDevices')
      .map((x) => (Array.isArray(x) && typeof x[0] === 'string' && typeof x[1] === 'string' ? x : null))
      .filter(Boolean).slice(-MAX_FB_DEVICES);
    const object = (name, fallback) => {
      const v = r[name];
      if (v === undefined || v === null) return fallback;
      if (typeof v !== 'object' || Array.isArray(v)) throw new Error(`"${name}" is not an object`);
      return v;
    };
    return {
      _id: r._id, uid: r.uid, userID: r.userID | 0, un: String(r.un || 'Player'), pp: String(r.pp || '/avatars/1.png'),
      chips: Number.isInteger(r.chips) ? r.chips : START_CHIPS, coins: r.coins | 0, gp: r.gp | 0, gw: r.gw | 0,
      robot: false, sno: typeof r.sno === 'string' ? r.sno : null,
      secretHash: typeof r.secretHash === 'string' ? r.secretHash : null,
      tId: typeof r.tId === 'string' ? r.tId : null,
      fbDevices: new Map(devices),
      email: typeof r.email === 'string' ? r.email : '', createdAt: r.createdAt || this.now(), lastSeen: r.lastSeen || this.now(),
      friends: new Set(ids('friends')), requestsIn: new Set(ids('requestsIn')), requestsOut: new Set(ids('requestsOut')),
      blocks: new Set(ids('blocks')),
      notifications: list('notifications').filter((x) => x && typeof x === 'object').slice(0, MAX_NOTIFICATIONS),
      history: list('history').filter((x) => x && typeof x === 'object').slice(0, MAX_HISTORY),
      bonus: object('bonus', { lastDay: null, index: -1 }),
      week: object('week', { key: this.weekKey(), chips: 0 }),
      rewards: list('rewards').filter((x) => x && Number.isFinite(x.t) && Number.isInteger(x.rc)).slice(-100),
      socket: null, room: null, invites: new Map(),
    };
  }

  // A record that cannot be read goes to the side file with a log line; the
  // other accounts start.
  setAside(r, why) {
    const id = r && typeof r._id === 'string' ? r._id.slice(0, 32) : '?';
    const aside = `${this.statePath}.set-aside`;
    this.log(`state: the record of account ${id} cannot be read (${why}); set aside in ${aside}`);
    try {
      fs.appendFileSync(aside, `${JSON.stringify(r)}\n`, { mode: 0o600 });
    } catch (err) {
      this.log(`state: could not write ${aside}: ${err.message}`);
    }
  }

  // fromRecord, with an unreadable record set aside (null then).
  readRecord(r) {
    try {
      return this.fromRecord(r);
    } catch (err) {
      this.setAside(r, err.message);
      return null;
    }
  }

  toJSON() {
    const accounts = [];
    for (const a of this.byId.values()) if (!a.robot) accounts.push(this.record(a)); // robots are made afresh at every start
    const uploads = [];
    for (const [key, up] of this.uploads) uploads.push({ key, type: up.type, ext: up.ext, owner: up.owner, data: up.data.toString('base64') });
    return { version: 1, seq: this.seq, nextUserNumber: this.nextUserNumber, dayOffset: this.dayOffset, accounts, uploads, openBets: this.openBetList() };
  }

  // ---- stakes of deals not yet settled ----

  // The stakes an account has on a deal that has not settled, kept with the
  // debit so that a kill during the deal loses none of them.
  betOpened(acct, dealKey, total) {
    if (acct.robot) return;
    this.openBets.set(`${dealKey} ${acct._id}`, { deal: dealKey, id: acct._id, amount: total });
    this.journal([acct], { open: { deal: dealKey, id: acct._id, amount: total } });
  }

  // The deal's accounts have their outcome: journalled with it, in one write.
  dealSettled(accts, dealKey) {
    for (const key of [...this.openBets.keys()]) if (this.openBets.get(key).deal === dealKey) this.openBets.delete(key);
    this.journal(accts, { settled: dealKey });
  }

  openBetList() {
    return [...this.openBets.values()];
  }

  _applyBetLine(entry) {
    if (entry.open && typeof entry.open.deal === 'string' && typeof entry.open.id === 'string' && Number.isInteger(entry.open.amount)) {
      this.openBets.set(`${entry.open.deal} ${entry.open.id}`, { ...entry.open });
    }
    if (entry.settled === '*') this.openBets.clear();
    else if (typeof entry.settled === 'string') {
      for (const key of [...this.openBets.keys()]) if (this.openBets.get(key).deal === entry.settled) this.openBets.delete(key);
    }
  }

  // At start no deal runs: the stakes of deals that never settled go back.
  _refundUnsettled() {
    let n = 0;
    for (const bet of this.openBets.values()) {
      const acct = this.byId.get(bet.id);
      if (!acct || bet.amount <= 0) continue;
      this.credit(acct, bet.amount, 'Stake back: the deal did not finish');
      n++;
    }
    this.openBets.clear();
    if (n) {
      this.log(`state: ${n} stakes of unfinished deals given back`);
      this.journal([], { settled: '*' });
    }
    return n;
  }

  // Appends the accounts' records to the journal, with what else the change
  // holds (an open stake, a settled deal); called before a balance change is
  // announced. The kernel keeps a written line when the process is killed;
  // the save that follows fsyncs the whole state.
  journal(accts, extra = null) {
    if (!this.journalPath) return;
    let lines = '';
    for (const a of accts) if (!a.robot) lines += `${JSON.stringify({ seq: ++this.seq, a: this.record(a) })}\n`;
    if (extra) lines += `${JSON.stringify({ seq: ++this.seq, ...extra })}\n`;
    if (!lines) return;
    try {
      if (this.journalFd === null) this.journalFd = fs.openSync(this.journalPath, 'a', 0o600);
      fs.writeSync(this.journalFd, lines);
    } catch (err) {
      this.log(`state: could not append to ${this.journalPath}: ${err.message}`);
    }
    this.touch();
  }

  load() {
    if (!this.statePath) return;
    this._loadState();
    this._replayJournal();
    if (this._refundUnsettled()) this.save();
  }

  // Lines newer than the state file's last save are applied in order (an
  // account's newest line wins); a line cut short by a kill is skipped. When
  // the state file could not be read, every line is newer: the journal holds
  // every account as of the last save, and what changed since.
  _replayJournal() {
    let lines;
    try {
      lines = fs.readFileSync(this.journalPath, 'utf8').split('\n');
    } catch {
      return;
    }
    let applied = 0;
    let bad = 0;
    for (const line of lines) {
      if (!line) continue;
      let entry = null;
      try {
        entry = JSON.parse(line);
      } catch {
        /* counted below */
      }
      if (!entry || !Number.isInteger(entry.seq)) {
        bad++;
        continue;
      }
      const isBet = entry.a === undefined;
      const acct = isBet ? null : this.readRecord(entry.a);
      if (!isBet && !acct) {
        bad++;
        continue;
      }
      this.seq = Math.max(this.seq, entry.seq);
      if (entry.seq <= this.savedSeq) continue;
      if (isBet) {
        this._applyBetLine(entry);
      } else {
        const old = this.byId.get(acct._id);
        if (old) this._unindex(old);
        this._index(acct);
        this.nextUserNumber = Math.max(this.nextUserNumber, acct.userID + 1);
      }
      applied++;
    }
    if (bad) this.log(`state: ${bad} unreadable journal lines skipped`);
    if (applied) {
      this.log(`state: ${applied} journal entries replayed from ${this.journalPath}`);
      this.dirty = true;
      this.save();
    }
  }

  _loadState() {
    if (!fs.existsSync(this.statePath)) return;
    let doc;
    try {
      doc = JSON.parse(fs.readFileSync(this.statePath, 'utf8'));
      if (!doc || doc.version !== 1 || !Array.isArray(doc.accounts)) throw new Error('unknown layout');
    } catch (err) {
      const aside = `${this.statePath}.corrupt-${Date.now()}`;
      this.log(`state: ${this.statePath} unreadable (${err.message}); set aside as ${aside}, recovering from the journal`);
      try { fs.renameSync(this.statePath, aside); } catch { /* nothing more to do */ }
      return;
    }
    this.nextUserNumber = Number.isInteger(doc.nextUserNumber) ? doc.nextUserNumber : this.nextUserNumber;
    this.dayOffset = Number.isInteger(doc.dayOffset) ? doc.dayOffset : 0;
    this.seq = Number.isInteger(doc.seq) ? doc.seq : 0;
    this.savedSeq = this.seq;
    let setAside = 0;
    for (const r of doc.accounts) {
      const acct = this.readRecord(r);
      if (acct) this._index(acct);
      else if (r && !r.robot) setAside++;
    }
    for (const b of Array.isArray(doc.openBets) ? doc.openBets : []) this._applyBetLine({ open: b });
    for (const u of Array.isArray(doc.uploads) ? doc.uploads : []) {
      if (!u || typeof u.key !== 'string' || !/^[0-9a-f]{24}$/.test(u.key) || typeof u.data !== 'string') continue;
      const data = Buffer.from(u.data, 'base64');
      if (data.length > MAX_UPLOAD) continue;
      this.uploads.set(u.key, { type: u.type === 'image/png' ? 'image/png' : 'image/jpeg', ext: u.ext === 'png' ? 'png' : 'jpg', owner: u.owner, data });
      this.uploadBytes += data.length;
    }
    // What was set aside leaves the state file with the next save.
    this.dirty = setAside > 0;
    this.log(`state: loaded ${this.byId.size} accounts from ${this.statePath}`);
  }

  save() {
    if (!this.statePath || !this.dirty) return;
    try {
      writeAtomically(this.statePath, JSON.stringify(this.toJSON()));
      this.dirty = false;
      // Everything in the journal is in the state file now. The journal starts
      // again from a copy of every account, so that a state file that is later
      // found cut short is recovered from the journal alone.
      let snapshot = '';
      for (const a of this.byId.values()) if (!a.robot) snapshot += `${JSON.stringify({ seq: this.seq, a: this.record(a) })}\n`;
      for (const b of this.openBets.values()) snapshot += `${JSON.stringify({ seq: this.seq, open: b })}\n`;
      if (this.journalFd !== null) fs.closeSync(this.journalFd);
      this.journalFd = null;
      writeAtomically(this.journalPath, snapshot);
    } catch (err) {
      this.log(`state: could not write ${this.statePath}: ${err.message}`);
    }
  }

  startAutosave(ms = 2000) {
    if (!this.statePath) return;
    this.saveTimer = setInterval(() => this.save(), ms);
    this.saveTimer.unref();
  }

  stop() {
    if (this.saveTimer) clearInterval(this.saveTimer);
    this.saveTimer = null;
    this.save();
    if (this.journalFd !== null) fs.closeSync(this.journalFd);
    this.journalFd = null;
  }
}

module.exports = { Accounts, BONUS_AMOUNTS, MAX_UPLOAD, MAX_ACCOUNTS, START_CHIPS, MAX_REWARD_PER_HOUR, MAX_NEW_PER_CONNECTION };
