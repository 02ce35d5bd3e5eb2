'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { startTestServer } = require('../testing/harness');

test('web client: the build folder at /play/, and nothing beside it', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-play-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(dir, 'index.wasm'), Buffer.alloc(4096, 7));
  fs.writeFileSync(path.join(dir, '.hidden.js'), 'secret');
  fs.writeFileSync(path.join(os.tmpdir(), 'kt-outside.js'), 'outside');
  const server = await startTestServer({ web: dir });
  const bare = await startTestServer();
  t.after(async () => {
    await server.close();
    await bare.close();
  });
  const get = (base, p, headers = {}) => fetch(base + p.replace(/^\//, ''), { headers, redirect: 'manual' });

  const page = await get(server.url, '/play/');
  assert.equal(page.status, 200);
  assert.match(page.headers.get('content-type'), /^text\/html/);
  assert.equal(await page.text(), '<!doctype html>page');

  // Compressed when asked for (fetch asks and unpacks), with the WebAssembly type the browser compiles from.
  const wasm = await get(server.url, '/play/index.wasm');
  assert.equal(wasm.headers.get('content-type'), 'application/wasm');
  assert.equal(wasm.headers.get('content-encoding'), 'gzip');
  assert.deepEqual(Buffer.from(await wasm.arrayBuffer()), Buffer.alloc(4096, 7));
  assert.ok(zlib.gzipSync(Buffer.alloc(4096, 7)).length < 4096);

  const moved = await get(server.url, '/play');
  assert.equal(moved.status, 301);
  assert.equal(moved.headers.get('location'), '/play/');

  for (const p of ['/play/.hidden.js', '/play/%2e%2e/kt-outside.js', '/play/..%2fkt-outside.js', '/play/sub/index.html',
    '/play/index.txt', '/play/missing.js']) {
    const res = await get(server.url, p);
    assert.equal(res.status, 404, p);
    assert.doesNotMatch(await res.text(), /secret|outside/, p);
  }
  // A server started without a build serves none.
  assert.equal((await get(bare.url, '/play/')).status, 404);
});
