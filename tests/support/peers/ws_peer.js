'use strict';
// A raw WebSocket peer that speaks just enough Engine.IO for the client's tests, and lets the test send any frame.
//   node ws_peer.js [--ping-interval MS] [--ping-timeout MS] [--connect-error] [--open TEXT]
// On a connection it sends the open packet (or TEXT), answers "40" with "40{sid}" (or a CONNECT_ERROR) and never
// pings by itself. Prints "listening PORT", then "connect" and "recv TEXT" for each frame it receives.
// Commands on standard input: "send TEXT" (a text frame to every client), "binary", "quit".
const readline = require('readline');
const need = require('./need');
const { WebSocketServer } = need('ws');

const args = process.argv.slice(2);
const opt = { pingInterval: 25000, pingTimeout: 20000, connectError: false, open: null };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--ping-interval') opt.pingInterval = Number(args[++i]);
  else if (args[i] === '--ping-timeout') opt.pingTimeout = Number(args[++i]);
  else if (args[i] === '--connect-error') opt.connectError = true;
  else if (args[i] === '--open') opt.open = args[++i];
}

const wss = new WebSocketServer({ host: '127.0.0.1', port: 0 });
wss.on('listening', () => console.log(`listening ${wss.address().port}`));
wss.on('connection', (ws) => {
  console.log('connect');
  ws.send(opt.open ?? '0' + JSON.stringify({ sid: 'raw-sid', upgrades: [], pingInterval: opt.pingInterval,
    pingTimeout: opt.pingTimeout, maxPayload: 1000000 }));
  ws.on('message', (data, isBinary) => {
    const text = isBinary ? '<binary>' : data.toString();
    console.log(`recv ${text}`);
    if (text === '40') ws.send(opt.connectError ? '44{"message":"not allowed"}' : '40{"sid":"nsp-sid"}');
  });
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const space = line.indexOf(' ');
  const command = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? '' : line.slice(space + 1);
  for (const ws of wss.clients) {
    if (command === 'send') ws.send(rest);
    else if (command === 'binary') ws.send(Buffer.from([1, 2, 3]));
  }
  if (command === 'quit') process.exit(0);
  console.log(`done ${command}`);
});
process.stdin.on('end', () => process.exit(0));
