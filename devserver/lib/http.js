'use strict';
// The HTTP side: discovery, pictures, picture upload, the Graph-like endpoints
// of the Facebook layer, and the loopback-only test hooks under /debug/.

const busboy = require('busboy');
const { avatarPng, tilePng } = require('./png');
const { AVATAR_COUNT } = require('./graph');
const { OAuth } = require('./oauth');
const { MAX_UPLOAD } = require('./accounts');
const { jpegScans } = require('./jpeg');
const { Rng } = require('./rng');
const { isObject, int, nonEmpty } = require('./fields');
const { RANKS, SUITS } = require('./tables');
const { WebClient } = require('./webclient');

const MAX_JSON_BODY = 64 * 1024;
const MAX_FLOOD = 1000000;

const PROMOTIONS = [
  { name: 'Kalvo Solitaire', pn: 'org.kalvotenri.solitaire', url: '/promo/1.png' },
  { name: 'Tenri Ludo', pn: 'org.kalvotenri.ludo', url: '/promo/2.png' },
  { name: 'Kalvo Carrom', pn: 'org.kalvotenri.carrom', url: '/promo/3.png' },
];

function isLoopback(req) {
  const a = req.socket.remoteAddress || '';
  return a.startsWith('127.') || a === '::1' || a.startsWith('::ffff:127.');
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text), 'Cache-Control': 'no-store' });
  res.end(text);
}

function sendPicture(res, type, data) {
  res.writeHead(200, { 'Content-Type': type, 'Content-Length': data.length, 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-cache' });
  res.end(data);
}

function readJson(req) {
  return new Promise((resolve) => {
    const chunks = [];
    let size = 0;
    let done = false;
    const finish = (v) => {
      if (!done) {
        done = true;
        resolve(v);
      }
    };
    req.on('data', (c) => {
      size += c.length;
      if (size > MAX_JSON_BODY) {
        finish(null);
        req.destroy();
      } else {
        chunks.push(c);
      }
    });
    req.on('end', () => {
      try {
        finish(JSON.parse(Buffer.concat(chunks).toString('utf8')));
      } catch {
        finish(null);
      }
    });
    req.on('error', () => finish(null));
  });
}

// As the client's decoder: a picture of more scans is refused there too.
const MAX_JPEG_SCANS = 100;

function sniffPicture(buf) {
  if (buf.length >= 8 && buf.readUInt32BE(0) === 0x89504e47 && buf.readUInt32BE(4) === 0x0d0a1a0a) return 'image/png';
  if (buf.length >= 3 && buf[0] === 0xff && buf[1] === 0xd8 && buf[2] === 0xff) return 'image/jpeg';
  return null;
}

// Socket.io's own packets are left alone; the socket goes as a lost network
// link does: no close frame, no disconnect packet.
// How a link can end: "reset" tears the TCP connection down, "end" ends the stream without a closing frame,
// "silent" stops all traffic so that only the ping timeout notices.
const MAX_DEBUG_SEND = 100;
const MAX_DEBUG_FRIENDS = 100000;

const DROP_MODES = new Set(['reset', 'end', 'silent']);

function dropSocket(socket, mode = 'reset') {
  const transport = socket.conn && socket.conn.transport;
  const ws = transport && transport.name === 'websocket' ? transport.socket : null;
  const raw = ws && ws._socket;
  if (mode === 'end' && raw) {
    raw.end();
  } else if (mode === 'silent' && raw) {
    raw.pause();
    raw.cork();
  } else if (ws && typeof ws.terminate === 'function') {
    ws.terminate();
  } else if (socket.conn) {
    socket.conn.close(true);
  }
}

// A realistic mix of table traffic for the client's receive benchmark.
function floodMessages() {
  const rng = new Rng(7);
  const card = () => rng.pick(RANKS) + rng.pick(SUITS);
  const names = ['Mira', 'Tobin', 'Asha', 'Ravi', 'Lena'];
  const pool = [];
  const kinds = [
    [40, () => ({ en: 'TC', data: { card: card(), type: rng.int(0, 1) } })],
    [25, () => ({ en: 'SB', data: { slot: rng.int(0, 4), bidType: rng.int(0, 1), bid: 100 * 2 ** rng.int(0, 5) } })],
    [10, () => ({ en: 'GSM', data: { type: '2', sender_name: rng.pick(names), msg: rng.pick(['Good luck!', 'Nice one', 'Andar again?', 'Well played, everyone at the table']) } })],
    [5, () => ({ en: 'NU', data: { uid: `KT${rng.int(10000000, 99999999)}`, playerInfo: { un: rng.pick(names), chips: rng.int(1000, 90000), pp: `/avatars/${rng.int(1, AVATAR_COUNT)}.png` }, active: false, slot: rng.int(0, 4) } })],
    [5, () => ({ en: 'GST', data: { time: 5000 } })],
    [5, () => ({ en: 'BIDCARD', data: { card: card() } })],
    [3, () => ({ en: 'FBST', data: { time: 10000 } })],
    [3, () => ({ en: 'SBST', data: { time: 10000 } })],
    [4, () => ({ en: 'WIN', data: { winnerInfo: [{ slot: rng.int(0, 4), winAmount: 190, lostAmount: 0 }, { slot: rng.int(0, 4), winAmount: 0, lostAmount: 200 }] } })],
  ];
  const total = kinds.reduce((n, [w]) => n + w, 0);
  for (let i = 0; i < 1024; i++) {
    let r = rng.int(1, total);
    for (const [w, make] of kinds) {
      r -= w;
      if (r <= 0) {
        pool.push(make());
        break;
      }
    }
  }
  return pool;
}

class HttpRoutes {
  constructor(ctx) {
    this.ctx = ctx;
    this.accounts = ctx.accounts;
    this.graph = ctx.graph;
    this.oauth = new OAuth(ctx.graph, ctx.log);
    this.log = ctx.log;
    this.pictures = new Map(); // generated, by path
    this.floodPool = null;
    this.web = ctx.webDir ? new WebClient(ctx.webDir, ctx.log) : null;
  }

  handler() {
    return (req, res) => {
      this.route(req, res).catch((err) => {
        this.log(`http ${req.method} ${req.url.split('?')[0]}: ${err.stack || err}`);
        if (!res.headersSent) sendJson(res, 500, { error: 'internal error' });
        else res.destroy();
      });
    };
  }

  async route(req, res) {
    let url;
    try {
      url = new URL(req.url, 'http://local');
    } catch {
      return sendJson(res, 400, { error: 'bad address' });
    }
    const p = url.pathname;
    const get = req.method === 'GET' || req.method === 'HEAD';
    let m;
    if (get && (m = /^\/chooseServer\/(android|ios)\/([0-9A-Za-z._+-]{1,32})$/.exec(p))) return this.discovery(req, res);
    if (get && (m = /^\/avatars\/(\d{1,3})\.png$/.exec(p))) return this.generated(res, p, () => {
      const n = Number(m[1]);
      return n >= 1 && n <= AVATAR_COUNT ? avatarPng(n) : null;
    });
    if (get && (m = /^\/promo\/(\d)\.png$/.exec(p))) return this.generated(res, p, () => {
      const n = Number(m[1]);
      return n >= 1 && n <= PROMOTIONS.length ? tilePng(n) : null;
    });
    if (get && (m = /^\/uploads\/([^/]+)$/.exec(p))) {
      const up = this.accounts.getUpload(m[1]);
      return up ? sendPicture(res, up.type, up.data) : sendJson(res, 404, { error: 'no such picture' });
    }
    if (req.method === 'POST' && (p === '/upp' || p === '/upp/')) return this.upload(req, res);
    if (get && this.web && (p === '/play' || p.startsWith('/play/'))) return this.web.serve(req, res, p);
    if (get && p === '/dialog/oauth') return this.oauth.dialog(res, url, req.socket.remoteAddress || '');
    if (req.method === 'POST' && p === '/oauth/access_token') return this.oauth.token(req, res);
    if (get && p === '/me') return this.graphMe(req, res, url);
    if (get && p === '/me/friends') return this.graphFriends(req, res);
    if (get && (m = /^\/(\d{1,32})\/picture$/.exec(p))) return this.graphPicture(req, res, url, m[1]);
    if (get && p === '/fb/test-users') return this.testUsers(res);
    if (get && p === '/fb/token') return this.token(res, url);
    if (p.startsWith('/debug/')) {
      if (!isLoopback(req)) {
        this.log(`debug hook ${p} refused to ${req.socket.remoteAddress}`);
        return sendJson(res, 403, { error: 'loopback only' });
      }
      if (req.method !== 'POST') return sendJson(res, 405, { error: 'POST only' });
      const body = await readJson(req);
      if (!isObject(body)) return sendJson(res, 400, { error: 'a JSON object is expected' });
      if (p === '/debug/drop') return this.debugDrop(res, body);
      if (p === '/debug/flood') return this.debugFlood(res, body);
      if (p === '/debug/send') return this.debugSend(res, body);
      if (p === '/debug/friends') return this.debugFriends(res, body);
      if (p === '/debug/day') return this.debugDay(res, body);
      if (p === '/debug/account') return this.debugAccount(res, body);
      if (p === '/debug/table') return this.debugTable(res, body);
      if (p === '/debug/stats') return this.debugStats(res, body);
    }
    return sendJson(res, 404, { error: 'not found' });
  }

  discovery(req, res) {
    const addr = this.ctx.address();
    let host = addr.host;
    if (host === '0.0.0.0' || host === '::') {
      // Bound to every interface: answer with the name the client used.
      const h = (req.headers.host || '').replace(/:\d+$/, '');
      host = /^[0-9A-Za-z.-]{1,253}$|^\[[0-9A-Fa-f:.]+\]$/.test(h) ? h : '127.0.0.1';
    } else if (host.includes(':')) {
      host = `[${host}]`;
    }
    sendJson(res, 200, { info: { proto: 'http', host, port: addr.port, ads: PROMOTIONS } });
  }

  generated(res, key, make) {
    let png = this.pictures.get(key);
    if (!png) {
      png = make();
      if (!png) return sendJson(res, 404, { error: 'no such picture' });
      this.pictures.set(key, png);
    }
    return sendPicture(res, 'image/png', png);
  }

  upload(req, res) {
    return new Promise((resolve) => {
      const fail = (status, error) => {
        this.log(`upload refused: ${error}`);
        if (!res.headersSent) sendJson(res, status, { error });
        resolve();
      };
      let bb;
      try {
        bb = busboy({ headers: req.headers, limits: { fileSize: MAX_UPLOAD, files: 1, fields: 4, fieldSize: 1024, parts: 8 } });
      } catch {
        return fail(400, 'multipart/form-data expected');
      }
      let userId = null;
      let data = null;
      let tooBig = false;
      bb.on('field', (name, value) => {
        if (name === 'user_id') userId = value;
      });
      bb.on('file', (name, stream) => {
        if (name !== 'pp' || data) {
          stream.resume();
          return;
        }
        const chunks = [];
        stream.on('data', (c) => chunks.push(c));
        stream.on('limit', () => {
          tooBig = true;
        });
        stream.on('end', () => {
          data = Buffer.concat(chunks);
        });
      });
      bb.on('error', () => fail(400, 'unreadable form'));
      req.on('error', () => fail(400, 'upload broken off'));
      bb.on('close', () => {
        // The uploader's own id is the credential; its value is not logged.
        const acct = this.accounts.get(nonEmpty(userId, 64));
        if (!acct || acct.robot) return fail(403, 'unknown user');
        if (tooBig) return fail(413, `picture larger than ${MAX_UPLOAD} bytes`);
        if (!data || data.length === 0) return fail(400, 'no picture in field "pp"');
        // The content decides, not the file name or content type the client gave.
        const type = sniffPicture(data);
        if (!type) return fail(415, 'only PNG and JPEG pictures');
        // Every player who is shown the picture decodes it: one of endless scans would hold them all.
        if (type === 'image/jpeg' && jpegScans(data) > MAX_JPEG_SCANS) return fail(415, `a JPEG of more than ${MAX_JPEG_SCANS} scans`);
        const imgPath = this.accounts.putUpload(acct, type, data);
        sendJson(res, 200, { img_path: imgPath });
        resolve();
      });
      req.pipe(bb);
    });
  }

  // ---- Graph ----

  tokenOf(req, url) {
    const q = url ? url.searchParams.get('access_token') : null;
    if (q) return q;
    const m = /^(?:Bearer|OAuth)\s+(\S+)$/i.exec(req.headers.authorization || '');
    return m ? m[1] : null;
  }

  graphUser(req, res, url) {
    const user = this.graph.userForToken(this.tokenOf(req, url));
    if (!user) sendJson(res, 400, { error: { message: 'Invalid OAuth access token.', type: 'OAuthException', code: 190 } });
    return user;
  }

  pictureData(id) {
    return { height: 128, width: 128, is_silhouette: false, url: this.graph.pictureUrl(id) };
  }

  graphMe(req, res, url) {
    const user = this.graphUser(req, res, url);
    if (!user) return;
    const wanted = (url.searchParams.get('fields') || 'id,name').split(',').map((f) => f.trim());
    const all = {
      id: user.id,
      name: `${user.first_name} ${user.last_name}`,
      first_name: user.first_name,
      last_name: user.last_name,
      gender: user.gender,
      email: user.email,
      picture: { data: this.pictureData(user.id) },
    };
    const out = {};
    for (const f of wanted) if (Object.prototype.hasOwnProperty.call(all, f)) out[f] = all[f];
    out.id = user.id;
    sendJson(res, 200, out);
  }

  graphFriends(req, res) {
    const user = this.graphUser(req, res, new URL(req.url, 'http://local'));
    if (!user) return;
    const data = [...this.graph.friendIds(user.id)].map((id) => {
      const f = this.graph.users.get(id);
      return { name: `${f.first_name} ${f.last_name}`, id };
    });
    sendJson(res, 200, { data, paging: { cursors: { before: '', after: '' } }, summary: { total_count: data.length } });
  }

  // The picture's data asks for a token as the rest of the Graph does; the picture itself is an image address.
  graphPicture(req, res, url, id) {
    if (url.searchParams.get('redirect') === 'false') {
      if (!this.graphUser(req, res, url)) return;
      return sendJson(res, 200, { data: this.pictureData(id) });
    }
    res.writeHead(302, { Location: this.graph.pictureUrl(id) });
    res.end();
  }

  testUsers(res) {
    const data = [...this.graph.users.values()].map((u) => ({ id: u.id, name: `${u.first_name} ${u.last_name}`, first_name: u.first_name, last_name: u.last_name }));
    sendJson(res, 200, { data });
  }

  token(res, url) {
    const user = this.graph.findUser(url.searchParams.get('user'));
    if (!user) return sendJson(res, 404, { error: { message: 'No such test user.', type: 'GraphMethodException', code: 100 } });
    sendJson(res, 200, { access_token: this.graph.issueToken(user), token_type: 'bearer', user_id: user.id, name: `${user.first_name} ${user.last_name}` });
  }

  // ---- test hooks ----

  debugDrop(res, body) {
    let sockets;
    if (body.all === true) {
      sockets = this.ctx.allSockets();
    } else {
      const acct = this.accounts.get(nonEmpty(body.user_id, 64));
      if (!acct) return sendJson(res, 404, { error: 'unknown user' });
      sockets = acct.socket ? [acct.socket] : [];
    }
    const mode = body.mode === undefined ? 'reset' : body.mode;
    if (!DROP_MODES.has(mode)) return sendJson(res, 400, { error: '"mode" must be reset, end or silent' });
    for (const s of sockets) dropSocket(s, mode);
    sendJson(res, 200, { dropped: sockets.length });
  }

  debugFlood(res, body) {
    const acct = this.accounts.get(nonEmpty(body.user_id, 64));
    const count = int(body.count, 1, MAX_FLOOD);
    if (count === null) return sendJson(res, 400, { error: `"count" must be a whole number from 1 to ${MAX_FLOOD}` });
    if (!acct || !acct.socket) return sendJson(res, 404, { error: 'user not connected' });
    const socket = acct.socket;
    if (!this.floodPool) this.floodPool = floodMessages();
    const pool = this.floodPool;
    // Nagle's algorithm on while flooding, so that the writes leave in full segments however old the connection
    // is. Without it an old connection (a wide congestion window) sends a message a segment where a young one
    // packs several, and the client's cost of receiving changes with the age of the connection.
    const tcp = socket.conn && socket.conn.transport && socket.conn.transport.socket && socket.conn.transport.socket._socket;
    const nagle = tcp && typeof tcp.setNoDelay === 'function';
    if (nagle) {
      tcp.ktFloods = (tcp.ktFloods || 0) + 1;
      tcp.setNoDelay(false);
    }
    const restore = () => {
      if (nagle && --tcp.ktFloods === 0 && !tcp.destroyed) tcp.setNoDelay(true);
    };
    return new Promise((resolve) => {
      let sent = 0;
      const step = () => {
        if (!socket.connected) {
          restore();
          sendJson(res, 409, { error: 'the socket went away', sent });
          return resolve();
        }
        // Let the transport drain so that memory stays flat for big counts.
        if (socket.conn.writeBuffer.length > 4000) return setTimeout(step, 1);
        const end = Math.min(count, sent + 1000);
        for (; sent < end; sent++) socket.emit('res', pool[sent % pool.length]);
        if (sent === count) {
          socket.emit('res', { en: 'FLOOD_END' });
          if (socket.conn.writeBuffer.length === 0) restore();
          else socket.conn.once('drain', restore);
          sendJson(res, 200, { sent });
          return resolve();
        }
        setImmediate(step);
      };
      step();
    });
  }

  // Sends one connected user a friend list ("FL") of `count` made-up offline friends: far past what a real
  // account holds, for the benchmark of long lists.
  debugFriends(res, body) {
    const acct = this.accounts.get(nonEmpty(body.user_id, 64));
    const count = int(body.count, 0, MAX_DEBUG_FRIENDS);
    if (count === null) return sendJson(res, 400, { error: `"count" must be a whole number from 0 to ${MAX_DEBUG_FRIENDS}` });
    if (!acct || !acct.socket) return sendJson(res, 404, { error: 'user not connected' });
    const data = [];
    for (let i = 1; i <= count; i++) {
      const id = `bench${i}`;
      data.push({ _id: id, un: `Friend ${i}`, uid: id, pp: `/avatars/${1 + (i % AVATAR_COUNT)}.png`, socketId: '', roomId: '', chips: 1000 + i, tId: '' });
    }
    acct.socket.emit('res', { en: 'FL', data, block: [] });
    sendJson(res, 200, { sent: count });
  }

  // Emits the given envelopes to one connected user in one go, as a server sends what happens at once.
  debugSend(res, body) {
    const acct = this.accounts.get(nonEmpty(body.user_id, 64));
    if (!acct || !acct.socket) return sendJson(res, 404, { error: 'user not connected' });
    const messages = body.messages;
    if (!Array.isArray(messages) || messages.length > MAX_DEBUG_SEND || !messages.every(isObject)) {
      return sendJson(res, 400, { error: `"messages" must be a list of at most ${MAX_DEBUG_SEND} objects` });
    }
    for (const m of messages) acct.socket.emit('res', m);
    sendJson(res, 200, { sent: messages.length });
  }

  debugDay(res, body) {
    const add = int(body.add, -3650, 3650);
    if (add === null) return sendJson(res, 400, { error: '"add" must be a whole number of days' });
    this.accounts.dayOffset += add;
    this.accounts.touch();
    sendJson(res, 200, { dayOffset: this.accounts.dayOffset });
  }

  // For the load benchmark: event-loop delay since start (or the last reset),
  // the process's CPU and memory, and where people sit.
  debugStats(res, body) {
    const lag = this.ctx.loopDelay;
    // The histogram holds whole timer intervals: the lag is what exceeds the resolution.
    const ms = (ns) => Math.max(0, Math.round((ns - this.ctx.loopResolutionMs * 1e6) / 1e4) / 100);
    const cpu = process.cpuUsage();
    let seated = 0;
    let rooms = 0;
    for (const room of this.ctx.tables.rooms.values()) {
      const people = room.humansSeated();
      seated += people;
      if (people) rooms++;
    }
    sendJson(res, 200, {
      lagMs: { p50: ms(lag.percentile(50)), p99: ms(lag.percentile(99)), max: ms(lag.max) },
      cpuMs: Math.round((cpu.user + cpu.system) / 1000),
      rssBytes: process.memoryUsage.rss(),
      seated,
      rooms,
      connections: this.ctx.connections,
    });
    if (body.reset === true) lag.reset();
  }

  debugAccount(res, body) {
    const acct = this.accounts.get(nonEmpty(body.user_id, 64));
    if (!acct) return sendJson(res, 404, { error: 'unknown user' });
    const room = acct.room;
    const seat = room ? room.seatOf(acct) : null;
    sendJson(res, 200, {
      un: acct.un, uid: acct.uid, chips: acct.chips, gp: acct.gp, gw: acct.gw, pp: acct.pp,
      online: Boolean(acct.socket), roomId: room ? room.id : '', slot: seat ? seat.slot : -1,
      friends: acct.friends.size, notifications: acct.notifications.length,
    });
  }

  debugTable(res, body) {
    const room = this.ctx.tables.rooms.get(nonEmpty(body.roomId, 64) || '');
    if (!room) return sendJson(res, 404, { error: 'no such table' });
    sendJson(res, 200, {
      roomId: room.id, boot: room.boot, private: room.isPrivate, phase: room.phase,
      seats: room.seated().map((s) => ({ slot: s.slot, un: s.acct.un, uid: s.acct.uid, robot: s.acct.robot, chips: s.acct.chips, active: s.active, online: s.acct.robot || Boolean(s.acct.socket) })),
      watchers: room.watchers.size,
      results: room.results,
      chat: room.chat.map((c) => ({ un: c.un, msg: c.msg })),
    });
  }
}

module.exports = { HttpRoutes, isLoopback };
