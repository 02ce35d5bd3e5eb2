'use strict';
// Pure-JS PNG pictures: generated avatars and promotion tiles.

const zlib = require('node:zlib');
const { Rng } = require('./rng');

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (let i = 0; i < buf.length; i++) c = CRC_TABLE[(c ^ buf[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// rgba: Uint8Array of width * height * 4.
function encodePng(width, height, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (stride + 1)] = 0; // filter: none
    Buffer.from(rgba.buffer, rgba.byteOffset + y * stride, stride).copy(raw, y * (stride + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function hsl(h, s, l) {
  const a = s * Math.min(l, 1 - l);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return Math.round(255 * (l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [f(0), f(8), f(4)];
}

// A coloured disc with a mirrored 5x5 pattern, different for every n.
function avatarPng(n, size = 128) {
  const rng = new Rng(0x9e3779b9 ^ (n * 2654435761));
  const bg = hsl((n * 47) % 360, 0.55, 0.5);
  const fg = [255, 255, 255];
  const cells = [];
  for (let y = 0; y < 5; y++) {
    const row = [];
    for (let x = 0; x < 3; x++) row.push(rng.chance(0.5));
    cells.push([row[0], row[1], row[2], row[1], row[0]]);
  }
  const px = new Uint8Array(size * size * 4);
  const r = size / 2;
  const cell = Math.floor(size / 8);
  const origin = Math.floor((size - cell * 5) / 2);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const i = (y * size + x) * 4;
      const dx = x + 0.5 - r;
      const dy = y + 0.5 - r;
      if (dx * dx + dy * dy > r * r) continue; // transparent outside the disc
      const cx = Math.floor((x - origin) / cell);
      const cy = Math.floor((y - origin) / cell);
      const on = cx >= 0 && cx < 5 && cy >= 0 && cy < 5 && cells[cy][cx];
      const c = on ? fg : bg;
      px[i] = c[0];
      px[i + 1] = c[1];
      px[i + 2] = c[2];
      px[i + 3] = 255;
    }
  }
  return encodePng(size, size, px);
}

// A banded tile for the promotion row.
function tilePng(n, width = 256, height = 128) {
  const a = hsl((n * 97 + 20) % 360, 0.6, 0.45);
  const b = hsl((n * 97 + 60) % 360, 0.6, 0.65);
  const px = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const c = Math.floor((x + y) / 24) % 2 ? a : b;
      px[i] = c[0];
      px[i + 1] = c[1];
      px[i + 2] = c[2];
      px[i + 3] = 255;
    }
  }
  return encodePng(width, height, px);
}

module.exports = { encodePng, avatarPng, tilePng };
