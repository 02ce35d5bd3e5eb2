'use strict';
// A real Socket.IO server on loopback for the client's tests.
//   node sio_peer.js [--port N] [--ping-interval MS] [--ping-timeout MS] [--tls CERT KEY]
// Prints "listening PORT" first, then one line for each thing it sees:
//   connect | event NAME JSON | disconnect REASON
// An "echo" event is answered with "res" and the same argument. Commands on standard input, one a line:
//   emit NAME JSON      to every client
//   emitack NAME JSON   the same, asking for an acknowledgement
//   burst N             N "res" events {"i": 0..N-1}
//   disconnect          leave the client's namespace (a DISCONNECT packet; the transport stays)
//   drop                close the transport
//   quit
const fs = require('fs');
const http = require('http');
const https = require('https');
const readline = require('readline');
const need = require('./need');
const { Server } = need('socket.io');

const args = process.argv.slice(2);
const opt = { port: 0, pingInterval: 25000, pingTimeout: 20000, tls: null };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--port') opt.port = Number(args[++i]);
  else if (args[i] === '--ping-interval') opt.pingInterval = Number(args[++i]);
  else if (args[i] === '--ping-timeout') opt.pingTimeout = Number(args[++i]);
  else if (args[i] === '--tls') opt.tls = { cert: fs.readFileSync(args[++i]), key: fs.readFileSync(args[++i]) };
}

const server = opt.tls ? https.createServer(opt.tls) : http.createServer();
const io = new Server(server, { pingInterval: opt.pingInterval, pingTimeout: opt.pingTimeout, transports: ['websocket'] });

io.on('connection', (socket) => {
  console.log('connect');
  socket.onAny((name, ...rest) => {
    console.log(`event ${name} ${JSON.stringify(rest.length ? rest[0] : null)}`);
    if (name === 'echo') socket.emit('res', rest[0]);
  });
  socket.on('disconnect', (reason) => console.log(`disconnect ${reason}`));
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [command, name, ...json] = line.split(' ');
  const value = () => JSON.parse(json.join(' ') || 'null');
  if (command === 'emit') io.emit(name, value());
  else if (command === 'emitack') for (const s of io.sockets.sockets.values()) s.emit(name, value(), () => {});
  else if (command === 'burst') for (let i = 0; i < Number(name); i++) io.emit('res', { i });
  else if (command === 'disconnect') for (const s of io.sockets.sockets.values()) s.disconnect(false);
  else if (command === 'drop') for (const s of io.sockets.sockets.values()) s.conn.close();
  else if (command === 'quit') process.exit(0);
  console.log(`done ${command}`);
});
process.stdin.on('end', () => process.exit(0));

server.listen(opt.port, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
