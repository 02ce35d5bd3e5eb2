'use strict';
// Small seeded generator (mulberry32) so that --seed replays cards and robots.
// Never used for ids or tokens: those come from crypto.

const crypto = require('node:crypto');

function hashString(s) {
  let h = 2166136261 >>> 0;
  for (let i = 0; i < s.length; i++) {
    h ^= s.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h;
}

class Rng {
  constructor(seed) {
    this.state = seed >>> 0;
  }

  // Uniform float in [0, 1).
  next() {
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  // Uniform integer in [lo, hi].
  int(lo, hi) {
    return lo + Math.floor(this.next() * (hi - lo + 1));
  }

  chance(p) {
    return this.next() < p;
  }

  pick(list) {
    return list[Math.floor(this.next() * list.length)];
  }

  shuffle(list) {
    for (let i = list.length - 1; i > 0; i--) {
      const j = Math.floor(this.next() * (i + 1));
      [list[i], list[j]] = [list[j], list[i]];
    }
    return list;
  }

  // An independent stream for one named consumer (a table), so that the
  // order in which tables draw does not change what each of them draws.
  fork(name) {
    return new Rng((this.state ^ hashString(name)) >>> 0);
  }
}

function makeRng(seed) {
  if (seed === undefined || seed === null) seed = crypto.randomBytes(4).readUInt32LE(0);
  return new Rng(seed);
}

module.exports = { Rng, makeRng, hashString };
