'use strict';
// A real Socket.IO server on loopback for the client's tests.
//   node sio_peer.js [--port N] [--ping-interval MS] [--ping-timeout MS] [--tls CERT KEY] [--version 2|3|4]
//                    [--transports websocket|polling|polling,websocket]
// --version: the socket.io release line (2.5.0 speaks Engine.IO 3; 3.1.2 and 4.x speak Engine.IO 4).
// --transports: what the server allows (websocket only unless told).
// Prints "listening PORT" first, then one line for each thing it sees:
//   connect | transport NAME | upgrade NAME after K of the burst | event NAME JSON | disconnect REASON
// An "echo" event is answered with "res" and the same argument. Commands on standard input, one a line:
//   emit NAME JSON      to every client
//   emitack NAME JSON   the same, asking for an acknowledgement
//   burst N             N "res" events {"i": 0..N-1}
//   slowburst N         the same, spread over time ("upgrade websocket after K of the burst" tells where an
//                       upgrade came)
//   disconnect          leave the client's namespace (a DISCONNECT packet; the transport stays)
//   drop                close the transport
//   cutpost             the next long-polling POST is cut: its connection is closed when its headers are in, and
//                       the server never sees what it carried ("cut POST")
//   quit
const fs = require('fs');
const http = require('http');
const https = require('https');
const readline = require('readline');
const need = require('./need');

const args = process.argv.slice(2);
const opt = { port: 0, pingInterval: 25000, pingTimeout: 20000, tls: null, version: '4', transports: ['websocket'] };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--port') opt.port = Number(args[++i]);
  else if (args[i] === '--ping-interval') opt.pingInterval = Number(args[++i]);
  else if (args[i] === '--ping-timeout') opt.pingTimeout = Number(args[++i]);
  else if (args[i] === '--version') opt.version = args[++i];
  else if (args[i] === '--transports') opt.transports = args[++i].split(',');
  else if (args[i] === '--tls') opt.tls = { cert: fs.readFileSync(args[++i]), key: fs.readFileSync(args[++i]) };
}

const server = opt.tls ? https.createServer(opt.tls) : http.createServer();
const settings = { pingInterval: opt.pingInterval, pingTimeout: opt.pingTimeout, transports: opt.transports };
const io = opt.version === '2' ? need('socket.io-2')(server, settings)
  : new (need(opt.version === '3' ? 'socket.io-3' : 'socket.io').Server)(server, settings);

// In front of socket.io's own request handler, which took the server's listeners over.
let cutNextPost = false;
const handlers = server.listeners('request');
server.removeAllListeners('request');
server.on('request', (req, res) => {
  if (cutNextPost && req.method === 'POST') {
    cutNextPost = false;
    console.log('cut POST');
    return req.socket.destroy();
  }
  for (const h of handlers) h.call(server, req, res);
});

io.on('connection', (socket) => {
  console.log('connect');
  console.log(`transport ${socket.conn.transport.name}`);
  socket.conn.on('upgrade', (transport) => console.log(`upgrade ${transport.name} after ${burstSent} of the burst`));
  const seen = (name, ...rest) => {
    console.log(`event ${name} ${JSON.stringify(rest.length ? rest[0] : null)}`);
    if (name === 'echo') socket.emit('res', rest[0]);
  };
  // socket.io 2.x has no onAny: its packet middleware sees every event.
  if (socket.onAny) socket.onAny(seen);
  else socket.use((packet, next) => { seen(...packet); next(); });
  socket.on('disconnect', (reason) => console.log(`disconnect ${reason}`));
});

// A burst spread over some 200 ms, in steps of 50 events: long enough for an upgrade to happen in the middle.
let burstSent = 0;
function slowBurst(n, from) {
  const to = Math.min(n, from + 50);
  for (let i = from; i < to; i++) io.emit('res', { i });
  burstSent = to;
  if (to < n) setTimeout(() => slowBurst(n, to), 1);
}

// 2.x keeps the sockets in an object, later releases in a Map.
const sockets = () => (io.sockets.sockets instanceof Map ? [...io.sockets.sockets.values()] : Object.values(io.sockets.sockets));

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [command, name, ...json] = line.split(' ');
  const value = () => JSON.parse(json.join(' ') || 'null');
  if (command === 'emit') io.emit(name, value());
  else if (command === 'emitack') for (const s of sockets()) s.emit(name, value(), () => {});
  else if (command === 'burst') for (let i = 0; i < Number(name); i++) io.emit('res', { i });
  else if (command === 'slowburst') slowBurst(Number(name), 0);
  else if (command === 'sockets') console.log(`sockets ${sockets().length}`);
  else if (command === 'disconnect') for (const s of sockets()) s.disconnect(false);
  else if (command === 'cutpost') cutNextPost = true;
  else if (command === 'drop') for (const s of sockets()) s.conn.close();
  else if (command === 'quit') process.exit(0);
  console.log(`done ${command}`);
});
process.stdin.on('end', () => process.exit(0));

server.listen(opt.port, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
