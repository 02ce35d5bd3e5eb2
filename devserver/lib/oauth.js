'use strict';
// The Facebook log-in dialog for local play, as an OAuth 2.0 authorization
// server for native apps: GET /dialog/oauth shows the test users and a cancel
// button and redirects to the client's loopback redirect_uri with a code and
// the client's state; POST /oauth/access_token exchanges a code once, checking
// the PKCE (S256) verifier. login_as=<test user id> approves at once and
// login_as=cancel cancels, so that scripts complete the dialog without a browser.

const crypto = require('node:crypto');
const busboy = require('busboy');

const CODE_LIFETIME_MS = 5 * 60 * 1000;
// Pending codes are kept per client (its redirect_uri: each waiting client listens on a port of its own) and
// bounded per source address. A full source is refused new approvals; nobody's pending code is pushed out by
// another's approvals.
const MAX_CODES_PER_CLIENT = 4; // a client's own oldest goes first
const MAX_CODES_PER_SOURCE = 200;
const MAX_FORM = 16 * 1024;

function escapeHtml(s) {
  return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// Only a loopback address of the client itself may receive a code.
function loopbackRedirect(value) {
  if (typeof value !== 'string' || value.length > 512) return null;
  let u;
  try {
    u = new URL(value);
  } catch {
    return null;
  }
  if (u.protocol !== 'http:' || !['127.0.0.1', '[::1]', 'localhost'].includes(u.hostname)) return null;
  if (u.username || u.password || u.hash) return null;
  return u;
}

function s256(verifier) {
  return crypto.createHash('sha256').update(verifier).digest('base64url');
}

function sameText(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

function sendText(res, status, type, body, headers = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body), 'Cache-Control': 'no-store', ...headers });
  res.end(body);
}

function sendJson(res, status, body) {
  sendText(res, status, 'application/json; charset=utf-8', JSON.stringify(body));
}

// The fields of a urlencoded or multipart form, or null when it cannot be read.
function readForm(req) {
  return new Promise((resolve) => {
    let bb;
    try {
      bb = busboy({ headers: req.headers, limits: { fields: 10, fieldSize: 2048, files: 0, parts: 10 } });
    } catch {
      resolve(null);
      return;
    }
    const fields = {};
    let size = 0;
    bb.on('field', (name, value) => {
      size += name.length + value.length;
      if (!(name in fields)) fields[name] = value;
    });
    bb.on('error', () => resolve(null));
    bb.on('close', () => resolve(size <= MAX_FORM ? fields : null));
    req.pipe(bb);
  });
}

class OAuth {
  constructor(graph, log) {
    this.graph = graph;
    this.log = log;
    this.codes = new Map(); // code -> grant, oldest first
    this.bySource = new Map(); // source address -> pending codes
  }

  _sweep() {
    const now = Date.now();
    for (const [code, grant] of this.codes) {
      if (grant.expires >= now) break; // one lifetime for all: the oldest expire first
      this._drop(code);
    }
  }

  _drop(code) {
    const grant = this.codes.get(code);
    if (!grant) return;
    this.codes.delete(code);
    const n = (this.bySource.get(grant.source) || 1) - 1;
    if (n > 0) this.bySource.set(grant.source, n);
    else this.bySource.delete(grant.source);
  }

  // A new code for the grant, or null when its source has too many pending.
  _issue(grant) {
    this._sweep();
    const own = [...this.codes].filter(([, g]) => g.redirectUri === grant.redirectUri);
    for (let i = 0; i <= own.length - MAX_CODES_PER_CLIENT; i++) this._drop(own[i][0]);
    if ((this.bySource.get(grant.source) || 0) >= MAX_CODES_PER_SOURCE) return null;
    const code = crypto.randomBytes(24).toString('base64url');
    this.codes.set(code, grant);
    this.bySource.set(grant.source, (this.bySource.get(grant.source) || 0) + 1);
    return code;
  }

  // GET /dialog/oauth
  dialog(res, url, source = '') {
    const q = url.searchParams;
    const redirect = loopbackRedirect(q.get('redirect_uri'));
    if (!redirect) return sendText(res, 400, 'text/plain; charset=utf-8', 'redirect_uri must be a loopback http address\n');
    const state = q.get('state') || '';
    const challenge = q.get('code_challenge') || '';
    if (q.get('response_type') !== 'code' || q.get('code_challenge_method') !== 'S256' || !/^[A-Za-z0-9_-]{43}$/.test(challenge) ||
        !state || state.length > 256) {
      return sendText(res, 400, 'text/plain; charset=utf-8', 'response_type=code, a state and a PKCE S256 code_challenge are required\n');
    }
    const clientId = q.get('client_id') || '';
    const back = (params) => {
      const to = new URL(redirect.href);
      for (const [k, v] of Object.entries(params)) to.searchParams.set(k, v);
      to.searchParams.set('state', state);
      res.writeHead(302, { Location: to.href, 'Cache-Control': 'no-store' });
      res.end();
    };
    const as = q.get('login_as');
    if (as === 'cancel') {
      this.log('log-in dialog cancelled');
      return back({ error: 'access_denied', error_reason: 'user_denied' });
    }
    if (as !== null) {
      const user = this.graph.findUser(as);
      if (!user) return sendText(res, 404, 'text/plain; charset=utf-8', 'no such test user\n');
      const code = this._issue({ userId: user.id, challenge, redirectUri: redirect.href, clientId, source, expires: Date.now() + CODE_LIFETIME_MS });
      if (!code) {
        this.log(`log-in dialog refused: ${MAX_CODES_PER_SOURCE} sign-ins pending from ${source}`);
        return sendText(res, 429, 'text/plain; charset=utf-8', 'too many sign-ins pending; try again in a few minutes\n');
      }
      this.log(`log-in dialog approved for ${user.first_name}`);
      return back({ code });
    }
    // The page: every parameter goes back as a hidden field with the chosen login_as.
    const hidden = [...q.entries()].filter(([k]) => k !== 'login_as')
      .map(([k, v]) => `<input type="hidden" name="${escapeHtml(k)}" value="${escapeHtml(v)}">`).join('');
    const buttons = [...this.graph.users.values()]
      .map((u) => `<button name="login_as" value="${escapeHtml(u.id)}">${escapeHtml(`${u.first_name} ${u.last_name}`)}</button>`).join('<br>');
    const page = '<!doctype html><meta charset="utf-8"><title>Log in</title>' +
      '<h1>Log in to Kalvo-Tenri</h1><p>Choose a test user:</p>' +
      `<form method="get" action="/dialog/oauth">${hidden}${buttons}<br><button name="login_as" value="cancel">Cancel</button></form>`;
    sendText(res, 200, 'text/html; charset=utf-8', page, { 'X-Frame-Options': 'DENY' });
  }

  // POST /oauth/access_token
  async token(req, res) {
    const f = await readForm(req);
    if (!f) return sendJson(res, 400, { error: 'invalid_request' });
    const grant = typeof f.code === 'string' ? this.codes.get(f.code) : undefined;
    // A code is good once, whatever the outcome.
    if (grant) this._drop(f.code);
    const refuse = (why) => {
      this.log(`code exchange refused: ${why}`);
      sendJson(res, 400, { error: 'invalid_grant' });
    };
    if (f.grant_type !== 'authorization_code') return refuse('grant_type is not authorization_code');
    if (!grant) return refuse('unknown or used code');
    if (grant.expires < Date.now()) return refuse('expired code');
    if (f.redirect_uri !== grant.redirectUri || (f.client_id || '') !== grant.clientId) return refuse('redirect_uri or client_id differs');
    if (typeof f.code_verifier !== 'string' || !/^[A-Za-z0-9._~-]{43,128}$/.test(f.code_verifier) ||
        !sameText(s256(f.code_verifier), grant.challenge)) return refuse('PKCE verifier does not match');
    const user = this.graph.users.get(grant.userId);
    sendJson(res, 200, { access_token: this.graph.issueToken(user), token_type: 'bearer', expires_in: 3600, user_id: user.id });
  }
}

module.exports = { OAuth, loopbackRedirect, s256 };
