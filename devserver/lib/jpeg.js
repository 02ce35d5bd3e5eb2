'use strict';
// How many scans a JPEG has, read from its markers without decoding it. A progressive JPEG costs a decoder a pass
// over the whole picture for every scan, so the scans, not the bytes, say what it costs to show.

const SOS = 0xda;
const EOI = 0xd9;

function standalone(marker) {
  return marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8); // TEM, RSTn, SOI
}

function jpegScans(buf) {
  let scans = 0;
  let at = 2; // after SOI
  while (at + 1 < buf.length) {
    if (buf[at] !== 0xff) return scans; // damaged: what was read so far
    const marker = buf[at + 1];
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === EOI) return scans;
    if (standalone(marker)) {
      at += 2;
      continue;
    }
    if (at + 3 >= buf.length) return scans;
    at += 2 + buf.readUInt16BE(at + 2);
    if (marker !== SOS) continue;
    scans += 1;
    // The scan's coded data runs to the next marker; 0xff00 is a stuffed byte and RSTn belong to the scan.
    while (at + 1 < buf.length && !(buf[at] === 0xff && buf[at + 1] !== 0 && !(buf[at + 1] >= 0xd0 && buf[at + 1] <= 0xd7))) at += 1;
  }
  return scans;
}

module.exports = { jpegScans };
