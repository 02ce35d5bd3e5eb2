#!/usr/bin/env node
'use strict';
// Local game server: one port for discovery, pictures, upload, the Graph-like
// endpoints and socket.io.
//
//   node server.js [--host 127.0.0.1] [--port 8001|0] [--fast] [--seed N] [--state FILE] [--socketio 2|3|4]
//                [--transports polling|websocket|websocket,polling] [--web DIR]
// --socketio 2 runs the game on socket.io 2.5.0 (Engine.IO 3, where the client pings), 3 on 3.1.2, instead of 4.x.
// --transports polling allows only HTTP long-polling, as behind a proxy that passes plain HTTP alone.

const http = require('node:http');
const { monitorEventLoopDelay } = require('node:perf_hooks');
const { Server } = require('socket.io');
const { Accounts } = require('./lib/accounts');
const { Graph } = require('./lib/graph');
const { HttpRoutes } = require('./lib/http');
const { Lobby } = require('./lib/lobby');
const { makeRng } = require('./lib/rng');
const { Session } = require('./lib/session');
const { Social } = require('./lib/social');
const { Tables } = require('./lib/tables');

const USAGE = 'usage: node server.js [--host 127.0.0.1] [--port 8001|0] [--fast] [--seed N] [--state FILE] [--socketio 2|3|4] [--transports polling|websocket|websocket,polling] [--web DIR]';

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 8001, fast: false, seed: null, state: null, socketio: 4, transports: null, web: null };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--host') opts.host = value();
    else if (arg === '--port') {
      const v = value();
      if (!/^\d{1,5}$/.test(v) || Number(v) > 65535) throw new Error(`bad port ${v}`);
      opts.port = Number(v);
    } else if (arg === '--fast') opts.fast = true;
    else if (arg === '--seed') {
      const v = value();
      if (!/^\d{1,10}$/.test(v) || Number(v) > 0xffffffff) throw new Error(`bad seed ${v}`);
      opts.seed = Number(v);
    } else if (arg === '--state') opts.state = value();
    else if (arg === '--socketio') {
      const v = value();
      if (v !== '2' && v !== '3' && v !== '4') throw new Error(`bad socket.io version ${v} (2, 3 or 4)`);
      opts.socketio = Number(v);
    } else if (arg === '--transports') {
      const v = value();
      const names = v.split(',');
      if (!names.length || names.some((n) => n !== 'polling' && n !== 'websocket') || new Set(names).size !== names.length)
        throw new Error(`bad transports ${v} (polling, websocket or both)`);
      opts.transports = names;
    }
    // The web client's build, served at /play/.
    else if (arg === '--web') opts.web = value();
    else if (arg === '--help' || arg === '-h') throw new Error('help');
    else throw new Error(`unknown argument ${arg}`);
  }
  return opts;
}

// Starts everything; resolves when the port is listening. log (stderr by
// default) takes diagnostics, out (stdout) the deal lines.
async function startServer(options = {}) {
  const opts = { host: '127.0.0.1', port: 0, fast: false, seed: null, state: null, socketio: 4, transports: null, web: null, ...options };
  const log = opts.log || ((line) => process.stderr.write(`devserver: ${line}\n`));
  const out = opts.out || ((line) => process.stdout.write(`${line}\n`));
  const ctx = { fast: opts.fast, timings: opts.timings, limits: opts.limits, log, out, rng: makeRng(opts.seed), graph: new Graph(), webDir: opts.web };
  ctx.accounts = new Accounts({ log, statePath: opts.state, maxAccounts: opts.maxAccounts });
  ctx.accounts.load();
  ctx.send = (acct, msg) => {
    if (acct.socket) acct.socket.emit('res', msg);
  };

  const routes = new HttpRoutes(ctx);
  // The HTTP handler goes in first: socket.io then takes its own path and
  // hands every other request to it.
  const httpServer = http.createServer(routes.handler());
  const ioOptions = { serveClient: false, pingInterval: opts.fast ? 2000 : 10000, pingTimeout: opts.fast ? 2000 : 5000 };
  if (opts.transports) ioOptions.transports = opts.transports;
  // The older releases are loaded only when asked for: each brings a whole older dependency tree.
  const older = { 2: () => require('socket.io-2'), 3: () => require('socket.io-3') }[opts.socketio];
  const io = older ? older()(httpServer, ioOptions) : new Server(httpServer, ioOptions);
  if (older) {
    // Before 4.x sockets have no data of their own; 2.x's namespace keeps them in an object instead of a Map.
    io.use((socket, next) => {
      socket.data = {};
      next();
    });
  }
  ctx.io = io;
  // Every connection since the start, for the tests that prove one link was held.
  ctx.connections = 0;
  io.on('connection', () => ctx.connections++);
  ctx.socketById = (sid) => (io.sockets.sockets instanceof Map ? io.sockets.sockets.get(sid) : io.sockets.sockets[sid]);
  ctx.allSockets = () =>
    io.sockets.sockets instanceof Map ? [...io.sockets.sockets.values()] : Object.values(io.sockets.sockets);
  ctx.tables = new Tables(ctx);
  ctx.social = new Social(ctx);
  ctx.lobby = new Lobby(ctx);
  new Session(ctx).attach(io);

  await new Promise((resolve, reject) => {
    httpServer.once('error', reject);
    httpServer.listen(opts.port, opts.host, () => {
      httpServer.off('error', reject);
      resolve();
    });
  });
  const port = httpServer.address().port;
  ctx.address = () => ({ host: opts.host, port });
  httpServer.on('error', (err) => log(`http server: ${err.message}`));
  io.engine.on('connection_error', (err) => log(`socket.io connection refused: ${err.message}`));

  ctx.loopResolutionMs = 10;
  ctx.loopDelay = monitorEventLoopDelay({ resolution: ctx.loopResolutionMs });
  ctx.loopDelay.enable();
  ctx.tables.start();
  ctx.accounts.startAutosave();

  let closing = null;
  const close = () => {
    if (!closing) {
      closing = new Promise((resolve) => {
        ctx.tables.stop();
        ctx.loopDelay.disable();
        ctx.social.stop();
        ctx.accounts.stop();
        io.close(() => resolve());
        httpServer.closeAllConnections();
      });
    }
    return closing;
  };
  const hostInUrl = opts.host.includes(':') ? `[${opts.host}]` : opts.host;
  return { port, host: opts.host, url: `http://${hostInUrl}:${port}/`, ctx, close };
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (err) {
    if (err.message !== 'help') process.stderr.write(`devserver: ${err.message}\n`);
    process.stderr.write(`${USAGE}\n`);
    process.exit(err.message === 'help' ? 0 : 2);
  }
  // Whoever reads the deal lines may go away (a pipe closed early); the game goes on without them.
  process.stdout.on('error', () => {});
  // A fault in one handler is logged; the server goes on serving the others.
  process.on('uncaughtException', (err) => process.stderr.write(`devserver: uncaught ${err.stack || err}\n`));
  process.on('unhandledRejection', (err) => process.stderr.write(`devserver: unhandled ${err && err.stack ? err.stack : err}\n`));
  let server;
  try {
    server = await startServer(opts);
  } catch (err) {
    process.stderr.write(`devserver: cannot listen on ${opts.host}:${opts.port}: ${err.message}\n`);
    process.exit(1);
  }
  process.stdout.write(`listening ${server.url}\n`);
  const stop = () => server.close().then(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

if (require.main === module) main();

module.exports = { startServer, parseArgs };
