'use strict';
// A raw WebSocket peer that speaks just enough Engine.IO for the client's tests, and lets the test send any frame.
//   node ws_peer.js [--ping-interval MS] [--ping-timeout MS] [--connect-error] [--open TEXT]
//                   [--interim] [--answer-header NAME:VALUE]
// On a connection it sends the open packet (or TEXT), answers "40" with "40{sid}" (or a CONNECT_ERROR) and never
// pings by itself. --interim sends a "100 Continue" before the 101; --answer-header adds a header to the 101.
// Prints "listening PORT", then "connect", "recv TEXT" for each frame it receives and "closed CODE" when the
// client closes. Commands on standard input, to every client: "send TEXT" (a text frame), "binary",
// "raw HEX" (bytes as they stand), "stopread" (reads nothing more until "read"), "pingflood N" (N pings of 125
// bytes while reading nothing, then reads again and prints "pongs COUNT LAST" once the pongs stop), "quit".
const http = require('http');
const readline = require('readline');
const need = require('./need');
const { WebSocketServer } = need('ws');

const args = process.argv.slice(2);
const opt = { pingInterval: 25000, pingTimeout: 20000, connectError: false, open: null, interim: false, headers: [] };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--ping-interval') opt.pingInterval = Number(args[++i]);
  else if (args[i] === '--ping-timeout') opt.pingTimeout = Number(args[++i]);
  else if (args[i] === '--connect-error') opt.connectError = true;
  else if (args[i] === '--open') opt.open = args[++i];
  else if (args[i] === '--interim') opt.interim = true;
  else if (args[i] === '--answer-header') opt.headers.push(args[++i].replace(':', ': '));
}

const server = http.createServer((req, res) => res.writeHead(404).end());
const wss = new WebSocketServer({ noServer: true });
wss.on('headers', (headers) => headers.push(...opt.headers));
server.on('upgrade', (req, socket, head) => {
  if (opt.interim) socket.write('HTTP/1.1 100 Continue\r\n\r\n');
  wss.handleUpgrade(req, socket, head, (ws) => wss.emit('connection', ws));
});
wss.on('connection', (ws) => {
  console.log('connect');
  ws.on('close', (code) => console.log(`closed ${code}`));
  ws.send(opt.open ?? '0' + JSON.stringify({ sid: 'raw-sid', upgrades: [], pingInterval: opt.pingInterval,
    pingTimeout: opt.pingTimeout, maxPayload: 1000000 }));
  ws.on('message', (data, isBinary) => {
    const text = isBinary ? '<binary>' : data.toString();
    console.log(`recv ${text}`);
    if (text === '40') ws.send(opt.connectError ? '44{"message":"not allowed"}' : '40{"sid":"nsp-sid"}');
  });
});

function pingflood(ws, n) {
  let pongs = 0;
  let last = '';
  let quiet = null;
  ws.on('pong', (data) => {
    pongs++;
    last = data.toString().trim();
    clearTimeout(quiet);
    quiet = setTimeout(() => console.log(`pongs ${pongs} ${last}`), 500);
  });
  ws._socket.pause();
  for (let i = 1; i <= n; i++) ws.ping(String(i).padStart(125, ' '));
  setTimeout(() => ws._socket.resume(), 1000);
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const space = line.indexOf(' ');
  const command = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? '' : line.slice(space + 1);
  for (const ws of wss.clients) {
    if (command === 'send') ws.send(rest);
    else if (command === 'binary') ws.send(Buffer.from([1, 2, 3]));
    else if (command === 'raw') ws._socket.write(Buffer.from(rest, 'hex'));
    else if (command === 'stopread') ws._socket.pause();
    else if (command === 'read') ws._socket.resume();
    else if (command === 'pingflood') pingflood(ws, Number(rest));
  }
  if (command === 'quit') process.exit(0);
  console.log(`done ${command}`);
});
process.stdin.on('end', () => process.exit(0));

server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
