'use strict';
// Test helpers: an in-process server on an ephemeral port and a client made
// with the official socket.io-client that keeps every "res" it receives.

const { io } = require('socket.io-client');
const { startServer } = require('../server');

async function startTestServer(options = {}) {
  const logs = [];
  const deals = [];
  const server = await startServer({
    port: 0,
    fast: true,
    seed: 1,
    log: (line) => logs.push(line),
    out: (line) => deals.push(line),
    ...options,
  });
  return { ...server, logs, deals };
}

// The device secrets the server issued, by device id: what a client keeps in its credential store.
const deviceSecrets = new Map();

class Client {
  constructor(url, { reconnection = false } = {}) {
    this.url = url;
    this.inbox = [];
    this.waiters = [];
    this.socket = io(url, { transports: ['websocket'], forceNew: true, reconnection, reconnectionDelay: 100, reconnectionDelayMax: 300 });
    this.socket.on('res', (msg) => {
      this.inbox.push(msg);
      this.wake();
    });
  }

  connected() {
    if (this.socket.connected) return Promise.resolve();
    return new Promise((resolve, reject) => {
      this.socket.once('connect', resolve);
      this.socket.once('connect_error', reject);
    });
  }

  send(en, data) {
    this.socket.emit('req', { en, data });
  }

  wake() {
    for (const w of this.waiters.slice()) w();
  }

  // The first unconsumed message with code en (and passing filter), taken
  // out of the inbox; rejects after timeout ms.
  next(en, { timeout = 3000, filter = () => true } = {}) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const i = this.inbox.findIndex((m) => m && m.en === en && filter(m));
        if (i < 0) return false;
        const [msg] = this.inbox.splice(i, 1);
        cleanup();
        resolve(msg);
        return true;
      };
      const waiter = () => check();
      const timer = setTimeout(() => {
        cleanup();
        reject(new Error(`no "${en}" within ${timeout} ms; got ${this.inbox.map((m) => m && m.en).join(',') || 'nothing'}`));
      }, timeout);
      const cleanup = () => {
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
      };
      this.waiters.push(waiter);
      check();
    });
  }

  // Sends a request and waits for the answer with the same code.
  async ask(en, data, opts) {
    this.send(en, data);
    return this.next(en, opts);
  }

  // The server has handled every earlier request of this socket once the
  // answer to this one arrives (one socket's requests are handled in order;
  // requests of different sockets are not ordered among each other).
  async fence() {
    await this.ask('NC', { user_id: this.id });
  }

  has(en) {
    return this.inbox.some((m) => m && m.en === en);
  }

  // As the client does, the secret a sign-in issued for a device goes with that device's later sign-ins.
  async guest(sno) {
    await this.connected();
    const answer = await this.ask('GSP', { sno, det: 'android', ver: '1.0.0', ult: 'guest', secret: deviceSecrets.get(sno) || '' });
    if (answer.secret) deviceSecrets.set(sno, answer.secret);
    if (!answer.data) return answer;
    this.id = answer.data._id;
    this.account = answer.data;
    return answer;
  }

  close() {
    this.socket.close();
  }
}

async function guestClient(server, sno) {
  const c = new Client(server.url);
  await c.guest(sno);
  return c;
}

async function postJson(server, path, body) {
  const res = await fetch(new URL(path, server.url), { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return { status: res.status, body: await res.json() };
}

// An access token of a Facebook test user (id or first name), as a fresh sign-in carries it in "TPSP".
async function fbToken(server, user) {
  return (await (await fetch(new URL(`/fb/token?user=${encodeURIComponent(user)}`, server.url))).json()).access_token;
}

async function account(server, client) {
  return (await postJson(server, '/debug/account', { user_id: client.id })).body;
}

// A test server for test context t, with the guests it opens; all closed when t ends.
async function serverFor(t, options = {}) {
  const server = await startTestServer(options);
  const clients = [];
  t.after(async () => {
    for (const c of clients) c.close();
    await server.close();
  });
  const guest = async (sno) => {
    const c = await guestClient(server, sno);
    clients.push(c);
    return c;
  };
  return { server, clients, guest };
}

module.exports = { deviceSecrets, startTestServer, serverFor, Client, guestClient, postJson, account, fbToken };
