'use strict';
// Flood limits: a token bucket per socket and request code. A request over
// its code's limit is dropped; the socket's first drop in a minute is logged.

// rate: requests per second kept up; burst: what may come at once.
const LIMITS = {
  default: { rate: 10, burst: 30 },
  GSP: { rate: 0.2, burst: 5 },
  TPSP: { rate: 0.2, burst: 5 },
  GSM: { rate: 1, burst: 10 }, // chat at a table, and personal messages there
  SM: { rate: 1, burst: 10 },
  IF: { rate: 1, burst: 10 },
  LB: { rate: 1, burst: 8 }, // sorts every account
  FL: { rate: 1, burst: 8 },
  URC: { rate: 1, burst: 5 },
};
const LOG_EVERY_MS = 60000;

class RequestLimiter {
  // limits: tests may change single codes' limits.
  constructor({ log, now = () => Date.now(), limits = {} }) {
    this.log = log;
    this.now = now;
    this.limits = { ...LIMITS, ...limits };
  }

  // True when the request may go on. state is the socket's own object; code
  // is one of a few known keys (the caller folds unknown codes into one); who
  // names the socket in the log line.
  allow(state, code, who) {
    const own = Object.prototype.hasOwnProperty.call(this.limits, code);
    const { rate, burst } = this.limits[own ? code : 'default'];
    const now = this.now();
    if (!state.buckets) state.buckets = new Map();
    let b = state.buckets.get(code);
    if (!b) {
      b = { tokens: burst, at: now };
      state.buckets.set(code, b);
    }
    b.tokens = Math.min(burst, b.tokens + ((now - b.at) / 1000) * rate);
    b.at = now;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return true;
    }
    state.dropped = (state.dropped || 0) + 1;
    if (!state.loggedAt || now - state.loggedAt >= LOG_EVERY_MS) {
      const since = state.loggedAt ? ` (${state.dropped} dropped in the last minute)` : '';
      this.log(`${who()}: requests over the flood limit dropped, first ${JSON.stringify(code.slice(0, 16))}${since}`);
      state.loggedAt = now;
      state.dropped = 0;
    }
    return false;
  }
}

module.exports = { RequestLimiter, LIMITS };
