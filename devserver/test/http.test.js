'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { startTestServer, guestClient, postJson } = require('../testing/harness');
const { encodePng } = require('../lib/png');
const { isLoopback } = require('../lib/http');

// Width, height and pixel bytes of a PNG written by our encoder (one IDAT).
function readPng(buf) {
  assert.deepEqual([...buf.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let at = 8;
  const chunks = {};
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    chunks[buf.toString('latin1', at + 4, at + 8)] = buf.subarray(at + 8, at + 8 + len);
    at += 12 + len;
  }
  const width = chunks.IHDR.readUInt32BE(0);
  const height = chunks.IHDR.readUInt32BE(4);
  return { width, height, raw: zlib.inflateSync(chunks.IDAT) };
}

// A JPEG's marker layout with `n` scans, each with coded bytes that look like markers but are not (a stuffed
// 0xff00, a restart marker).
function jpegOfScans(n) {
  const sos = [0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00];
  const coded = [0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56];
  const header = [0xff, 0xd8, 0xff, 0xdb, 0x00, 0x04, 0x00, 0x00, 0xff, 0xc2, 0x00, 0x04, 0x00, 0x00];
  const scans = Array.from({ length: n }, () => [...sos, ...coded]).flat();
  return Buffer.from([...header, ...scans, 0xff, 0xd9]);
}

test('jpeg: the scans are counted from the markers', () => {
  const { jpegScans } = require('../lib/jpeg');
  for (const n of [0, 1, 100, 101, 10000]) assert.equal(jpegScans(jpegOfScans(n)), n, String(n));
  assert.equal(jpegScans(jpegOfScans(5).subarray(0, 40)), 2, 'cut short: the scans begun');
});

test('http: discovery, pictures, upload, Graph and hooks', async (t) => {
  const server = await startTestServer();
  const c = await guestClient(server, 'http-1');
  t.after(async () => {
    c.close();
    await server.close();
  });
  const get = (path) => fetch(new URL(path, server.url));

  await t.test('discovery names this server and three promotion tiles', async () => {
    for (const platform of ['android', 'ios']) {
      const res = await get(`/chooseServer/${platform}/1.0.0`);
      assert.equal(res.status, 200);
      const { info } = await res.json();
      assert.deepEqual([info.proto, info.host, info.port], ['http', '127.0.0.1', server.port]);
      assert.equal(info.ads.length, 3);
      for (const ad of info.ads) {
        assert.deepEqual(Object.keys(ad), ['name', 'pn', 'url']);
        assert.equal((await get(ad.url)).headers.get('content-type'), 'image/png');
      }
    }
    assert.equal((await get('/chooseServer/windows/1.0.0')).status, 404);
  });

  await t.test('generated avatars are whole PNGs', async () => {
    const res = await get(c.account.pp);
    assert.equal(res.headers.get('content-type'), 'image/png');
    const png = readPng(Buffer.from(await res.arrayBuffer()));
    assert.deepEqual([png.width, png.height], [128, 128]);
    assert.equal(png.raw.length, (128 * 4 + 1) * 128);
    assert.equal((await get('/avatars/0.png')).status, 404);
    assert.equal((await get('/avatars/999.png')).status, 404);
  });

  await t.test('an uploaded picture is stored, served and becomes the player\'s', async () => {
    const picture = encodePng(2, 2, new Uint8Array(16).fill(200));
    const upload = (fields) => {
      const form = new FormData();
      for (const [k, v] of fields) form.append(k, ...v);
      return fetch(new URL('/upp', server.url), { method: 'POST', body: form });
    };
    // As the client sends it: PNG bytes labelled as a JPEG file.
    const res = await upload([['user_id', [c.id]], ['pp', [new Blob([picture], { type: 'image/jpeg' }), 'profilepic.jpg']]]);
    assert.equal(res.status, 200);
    const { img_path: imgPath } = await res.json();
    assert.match(imgPath, /^\/uploads\/[0-9a-f]{24}\.png$/);
    const served = await get(imgPath);
    assert.equal(served.headers.get('content-type'), 'image/png');
    assert.deepEqual(Buffer.from(await served.arrayBuffer()), picture);
    const again = await c.guest('http-1');
    assert.equal(again.data.pp, imgPath);

    const refused = [
      [[['user_id', ['nobody']], ['pp', [new Blob([picture]), 'a.png']]], 403],
      [[['user_id', [c.id]], ['pp', [new Blob(['<html>not a picture']), 'a.png']]], 415],
      [[['user_id', [c.id]], ['pp', [new Blob([Buffer.concat([picture, Buffer.alloc(2 * 1024 * 1024)])]), 'a.png']]], 413],
      [[['user_id', [c.id]]], 400],
      [[['user_id', [c.id]], ['pp', [new Blob([jpegOfScans(101)]), 'a.jpg']]], 415],
    ];
    for (const [fields, status] of refused) assert.equal((await upload(fields)).status, status, String(status));
    assert.equal((await upload([['user_id', [c.id]], ['pp', [new Blob([jpegOfScans(100)]), 'a.jpg']]])).status, 200);
    const notMultipart = await fetch(new URL('/upp', server.url), { method: 'POST', body: 'user_id=x' });
    assert.equal(notMultipart.status, 400);
    assert.equal((await get('/uploads/..%2Fserver.js')).status, 404);
  });

  await t.test('the Graph: a token for a test user, the profile, the picture and the friends', async () => {
    const token = await (await get('/fb/token?user=alice')).json();
    assert.equal(token.user_id, '100000000000001');
    const me = await (await get(`/me?fields=id,first_name,last_name,gender,email,picture&access_token=${token.access_token}`)).json();
    assert.deepEqual(Object.keys(me), ['id', 'first_name', 'last_name', 'gender', 'email', 'picture']);
    assert.equal(me.first_name, 'Alice');
    assert.match(me.picture.data.url, /^\//);
    const bearer = await fetch(new URL('/me/friends', server.url), { headers: { Authorization: `Bearer ${token.access_token}` } });
    const friends = await bearer.json();
    assert.deepEqual(friends.data.map((f) => f.id).sort(), ['100000000000002', '100000000000003', '100000000000004']);
    const pic = await (await get(`/${me.id}/picture?g&width=128&height=128&redirect=false&access_token=${token.access_token}`)).json();
    assert.equal(pic.data.url, me.picture.data.url);
    assert.equal((await get(pic.data.url)).status, 200);
    // As the real Graph does, a request without a token, or with one it does not know, is refused.
    for (const p of ['/me?fields=id', '/me/friends', `/${me.id}/picture?redirect=false`, '/me?fields=id&access_token=f00']) {
      const refused = await get(p);
      assert.equal(refused.status, 400, p);
      assert.equal((await refused.json()).error.code, 190, p);
    }
    assert.equal((await get('/fb/token?user=nobody')).status, 404);
  });

  await t.test('/debug/flood delivers count table events and then FLOOD_END', async () => {
    const count = 20000;
    let n = 0;
    const codes = new Set();
    const done = new Promise((resolve) => {
      c.socket.on('res', (m) => {
        if (m.en === 'FLOOD_END') resolve();
        else if (m.data) {
          n++;
          codes.add(m.en);
        }
      });
    });
    const answer = await postJson(server, '/debug/flood', { user_id: c.id, count });
    assert.deepEqual(answer, { status: 200, body: { sent: count } });
    await done;
    assert.equal(n, count);
    for (const code of ['TC', 'SB', 'GSM', 'NU', 'GST']) assert.ok(codes.has(code), code);
    c.inbox.length = 0;
    assert.equal((await postJson(server, '/debug/flood', { user_id: c.id, count: 0 })).status, 400);
  });

  await t.test('test hooks answer loopback peers only', () => {
    const peer = (remoteAddress) => ({ socket: { remoteAddress } });
    for (const a of ['127.0.0.1', '127.8.9.10', '::1', '::ffff:127.0.0.1']) assert.equal(isLoopback(peer(a)), true, a);
    for (const a of ['10.0.0.1', '192.168.1.2', '::ffff:10.0.0.1', 'fe80::1', '', undefined]) assert.equal(isLoopback(peer(a)), false, String(a));
  });
});
