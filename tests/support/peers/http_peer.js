'use strict';
// An HTTP server on loopback for the client's tests; HTTPS with --tls CERT KEY. Prints "listening PORT". Routes:
//   GET  /text               200 "hello"
//   GET  /status/CODE        that status, body "status CODE"
//   GET  /bytes/N            N bytes with a Content-Length; /chunked/N the same without one
//   GET  /redirect/N         N redirects, then 200 "arrived"
//   GET  /file?path=P        the file P
//   GET  /slow               never answers
//   POST /form               the multipart fields as JSON: {"expect", "fields": [{name, value} | {name, filename, type, base64}]}
//   GET  /picture/KIND       a picture sample (PICTURES below); /hold/NAME the 2x2 PNG once "release" comes on stdin
//   GET  /huge-length        announces 100 GB and sends a few bytes
//   GET  /loop               redirects to itself for ever
//   GET  .../to?location=L   302 (or ?status=N) to L, as given
//   GET  /conn               {"port": the client's port, "agent", "encoding"}: which connection carried it
//   GET  /bye                "bye", then the server closes that kept connection
//   GET  /drop-next          "armed"; the next request on that connection is dropped unanswered ("dropped")
// A misbehaving discovery server: the base /bad/KIND/ answers every discovery request badly (BAD_DISCOVERY), and
// /game/PORT/ answers well, naming the game server on that loopback port; its pictures (/avatars/...) are then
// the sample named by --avatars KIND (default png). Every request is printed as "GET /path".
const fs = require('fs');
const http = require('http');
const https = require('https');
const zlib = require('zlib');
const { encodePng } = require('../../../devserver/lib/png');

const avatarsArg = process.argv.indexOf('--avatars');
const avatarKind = avatarsArg > 0 ? process.argv[avatarsArg + 1] : 'png';

// A PNG whose header claims width x height, with one tiny picture's data behind it.
function claimedPng(width, height) {
  const png = Buffer.from(encodePng(1, 1, new Uint8Array(4)));
  png.writeUInt32BE(width, 16);
  png.writeUInt32BE(height, 20);
  png.writeUInt32BE(zlib.crc32(png.subarray(12, 29)), 29); // the IHDR chunk's CRC over its type and data
  return png;
}

const good = Buffer.from(encodePng(2, 2, new Uint8Array(16).fill(200)));
const PICTURES = {
  png: good,
  truncated: good.subarray(0, 45),
  oversized: claimedPng(30000, 30000),
  gif: Buffer.from('GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02D\x01\x00;', 'latin1'),
  bmp: Buffer.concat([Buffer.from('BM', 'latin1'), Buffer.alloc(60, 1)]),
  pgm: Buffer.from('P5\n2000 2000\n255\n\x01\x02', 'latin1'),
  hdr: Buffer.from('#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 8\n\x02\x02\x00\x08\x7f\x7f\x7f', 'latin1'),
  tga: Buffer.concat([Buffer.from([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0]), Buffer.alloc(16, 9)]),
  psd: Buffer.concat([Buffer.from('8BPS\x00\x01', 'latin1'), Buffer.alloc(40, 0)]),
  webp: Buffer.concat([Buffer.from('RIFF\x1a\x00\x00\x00WEBPVP8 ', 'latin1'), Buffer.alloc(14, 0)]),
};

const BAD_DISCOVERY = {
  html: [200, '<html><body>maintenance</body></html>', 'text/html'],
  empty: [200, '', 'application/json'],
  null: [200, 'null', 'application/json'],
  missing: [200, '{"info":{"proto":"http","port":1,"ads":[]}}', 'application/json'],
  deep: [200, '{"info":' + '['.repeat(20000) + ']'.repeat(20000) + '}', 'application/json'],
};

const held = [];

const tlsArg = process.argv.indexOf('--tls');
const tls = tlsArg > 0 ? { cert: fs.readFileSync(process.argv[tlsArg + 1]), key: fs.readFileSync(process.argv[tlsArg + 2]) } : null;

const handler = async (req, res) => {
  const url = new URL(req.url, 'http://peer');
  const parts = url.pathname.split('/').filter(Boolean);
  const send = (status, body, headers = {}) => { res.writeHead(status, headers); res.end(body); };
  console.log(`${req.method} ${url.pathname}`);
  if (req.socket.dropNext) {
    console.log('dropped');
    return req.socket.destroy();
  }
  if (url.pathname.endsWith('/to')) {
    return send(Number(url.searchParams.get('status') ?? 302), '', { Location: url.searchParams.get('location') });
  }
  if (url.pathname === '/conn') {
    const seen = { port: req.socket.remotePort, agent: req.headers['user-agent'] ?? null, encoding: req.headers['accept-encoding'] ?? null };
    return send(200, JSON.stringify(seen), { 'Content-Type': 'application/json' });
  }
  if (url.pathname === '/bye') {
    res.on('finish', () => req.socket.end());
    return send(200, 'bye');
  }
  if (url.pathname === '/drop-next') {
    req.socket.dropNext = true;
    return send(200, 'armed');
  }
  if (parts[0] === 'picture' && PICTURES[parts[1]]) return send(200, PICTURES[parts[1]], { 'Content-Type': 'image/png' });
  if (parts[0] === 'avatars') return send(200, PICTURES[avatarKind], { 'Content-Type': 'image/png' });
  if (parts[0] === 'hold') return held.push(() => send(200, good, { 'Content-Type': 'image/png' }));
  if (url.pathname === '/huge-length') {
    res.writeHead(200, { 'Content-Length': String(100 * 1024 ** 3) });
    return res.write('{"info":');
  }
  if (url.pathname === '/loop' || (parts[0] === 'bad' && parts[1] === 'loop')) return send(302, '', { Location: req.url });
  if (parts[0] === 'bad' && parts[1] === 'hugelength') {
    res.writeHead(200, { 'Content-Length': String(100 * 1024 ** 3) });
    return res.write('{"info":');
  }
  if (parts[0] === 'bad' && parts[1] === 'silent') return;
  if (parts[0] === 'bad' && BAD_DISCOVERY[parts[1]]) {
    const [status, body, type] = BAD_DISCOVERY[parts[1]];
    return send(status, body, { 'Content-Type': type });
  }
  if (parts[0] === 'game' && parts[2] === 'chooseServer') {
    const info = { proto: 'http', host: '127.0.0.1', port: Number(parts[1]), ads: [] };
    return send(200, JSON.stringify({ info }), { 'Content-Type': 'application/json' });
  }
  if (req.method === 'GET' && url.pathname === '/text') return send(200, 'hello', { 'Content-Type': 'text/plain' });
  if (parts[0] === 'status') return send(Number(parts[1]), `status ${parts[1]}`);
  if (parts[0] === 'bytes' || parts[0] === 'chunked') {
    const n = Number(parts[1]);
    if (parts[0] === 'bytes') res.setHeader('Content-Length', n);
    res.writeHead(200);
    const chunk = Buffer.alloc(64 * 1024, 'x');
    for (let left = n; left > 0; left -= chunk.length) res.write(left >= chunk.length ? chunk : chunk.subarray(0, left));
    return res.end();
  }
  if (parts[0] === 'redirect') {
    const n = Number(parts[1]);
    if (n <= 0) return send(200, 'arrived');
    return send(302, '', { Location: `/redirect/${n - 1}` });
  }
  if (url.pathname === '/file') {
    try {
      return send(200, fs.readFileSync(url.searchParams.get('path')));
    } catch {
      return send(404, 'no such file');
    }
  }
  if (url.pathname === '/slow') return;
  if (req.method === 'POST' && url.pathname === '/form') {
    const chunks = [];
    for await (const c of req) chunks.push(c);
    const form = await new Response(Buffer.concat(chunks), { headers: { 'content-type': req.headers['content-type'] } }).formData();
    const fields = [];
    for (const [name, value] of form.entries()) {
      if (typeof value === 'string') fields.push({ name, value });
      else fields.push({ name, filename: value.name, type: value.type, base64: Buffer.from(await value.arrayBuffer()).toString('base64') });
    }
    return send(200, JSON.stringify({ expect: req.headers.expect ?? null, fields }), { 'Content-Type': 'application/json' });
  }
  send(404, 'not found');
};
const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
process.stdin.on('end', () => process.exit(0));
process.stdin.on('data', (d) => {
  if (String(d).includes('release')) held.splice(0).forEach((answer) => answer());
});
process.stdin.resume();
