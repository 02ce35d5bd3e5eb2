'use strict';
// Checks for inbound fields. Each returns the clean value or null, never throws:
// a bad field is the caller's cue to refuse the request with a log line.

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// A string of max characters at most; numbers are accepted as their text
// because some clients write ids and amounts either way.
function text(v, max = 256) {
  if (typeof v === 'number' && Number.isFinite(v)) v = String(v);
  if (typeof v !== 'string' || v.length > max) return null;
  return v;
}

function nonEmpty(v, max = 256) {
  const s = text(v, max);
  return s === null || s.length === 0 ? null : s;
}

// A whole number in [min, max], written as a JSON number or as decimal text.
function int(v, min = -2147483648, max = 2147483647) {
  if (typeof v === 'string' && /^-?\d{1,10}$/.test(v)) v = Number(v);
  if (typeof v !== 'number' || !Number.isInteger(v) || v < min || v > max) return null;
  return v;
}

function bool(v) {
  if (typeof v === 'boolean') return v;
  if (typeof v === 'string') {
    const s = v.toLowerCase();
    if (s === 'true') return true;
    if (s === 'false') return false;
  }
  return null;
}

// An array of at most max strings of at most len characters each.
function textList(v, max = 500, len = 64) {
  if (!Array.isArray(v) || v.length > max) return null;
  const out = [];
  for (const item of v) {
    const s = text(item, len);
    if (s === null) return null;
    out.push(s);
  }
  return out;
}

// A display name: trimmed, printable, 1 to 20 characters.
function displayName(v) {
  const s = text(v, 200);
  if (s === null) return null;
  const clean = s.replace(/[\u0000-\u001f\u007f]/g, '').trim();
  if (clean.length === 0 || clean.length > 20) return null;
  return clean;
}

// A chat line: control characters turned into spaces, length capped.
function chatText(v, max = 300) {
  const s = text(v, 4000);
  if (s === null) return null;
  const clean = s.replace(/[\u0000-\u001f\u007f]/g, ' ');
  if (clean.trim().length === 0) return null;
  return clean.slice(0, max);
}

module.exports = { isObject, text, nonEmpty, int, bool, textList, displayName, chatText };
