'use strict';
// The web client's files under /play/, from the folder given with --web: the page, its script, its WebAssembly
// and its data. Only plain names of files right in that folder are served (no sub-folders, no dot files), so an
// address cannot reach anything else.

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

class WebClient {
  constructor(dir, log) {
    this.dir = path.resolve(dir);
    this.log = log;
    this.gzipped = new Map(); // name -> { mtimeMs, size, data }
  }

  // The answer to GET/HEAD p, p starting with /play.
  serve(req, res, p) {
    if (p === '/play') {
      res.writeHead(301, { Location: '/play/' });
      return res.end();
    }
    const name = p === '/play/' ? 'index.html' : p.slice('/play/'.length);
    const type = TYPES[path.extname(name)];
    if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$/.test(name) || !type) return this.missing(res);
    const file = path.join(this.dir, name);
    let st;
    try {
      st = fs.statSync(file);
    } catch {
      return this.missing(res);
    }
    if (!st.isFile()) return this.missing(res);
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
    let body = fs.readFileSync(file);
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = this.gzip(name, st, body);
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  }

  gzip(name, st, raw) {
    const kept = this.gzipped.get(name);
    if (kept && kept.mtimeMs === st.mtimeMs && kept.size === st.size) return kept.data;
    const data = zlib.gzipSync(raw, { level: 9 });
    this.gzipped.set(name, { mtimeMs: st.mtimeMs, size: st.size, data });
    return data;
  }

  missing(res) {
    const text = 'no such file of the web client\n';
    res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  }
}

module.exports = { WebClient };
