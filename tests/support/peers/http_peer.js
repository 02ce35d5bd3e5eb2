'use strict';
// An HTTP server on loopback for the client's tests. Prints "listening PORT". Routes:
//   GET  /text               200 "hello"
//   GET  /status/CODE        that status, body "status CODE"
//   GET  /bytes/N            N bytes with a Content-Length; /chunked/N the same without one
//   GET  /redirect/N         N redirects, then 200 "arrived"
//   GET  /file?path=P        the file P
//   GET  /slow               never answers
//   POST /form               the multipart fields as JSON: {"expect", "fields": [{name, value} | {name, filename, type, base64}]}
const fs = require('fs');
const http = require('http');

const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://peer');
  const parts = url.pathname.split('/').filter(Boolean);
  const send = (status, body, headers = {}) => { res.writeHead(status, headers); res.end(body); };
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
});
server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
