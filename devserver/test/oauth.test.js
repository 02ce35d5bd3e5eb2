'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { startTestServer } = require('../testing/harness');

const b64url = (buf) => buf.toString('base64url');

test('the log-in dialog and the code exchange', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const verifier = b64url(crypto.randomBytes(32));
  const challenge = b64url(crypto.createHash('sha256').update(verifier).digest());
  const redirect = 'http://127.0.0.1:45678/callback';
  const dialog = (extra = {}) => {
    const q = new URLSearchParams({ response_type: 'code', client_id: 'kt', redirect_uri: redirect, scope: 'public_profile,email,user_friends', state: 'st-1', code_challenge: challenge, code_challenge_method: 'S256', ...extra });
    return fetch(new URL(`/dialog/oauth?${q}`, server.url), { redirect: 'manual' });
  };
  const exchange = (fields) => fetch(new URL('/oauth/access_token', server.url), { method: 'POST', body: new URLSearchParams({ grant_type: 'authorization_code', redirect_uri: redirect, client_id: 'kt', ...fields }) });
  const approve = async () => {
    const res = await dialog({ login_as: '100000000000001' });
    assert.equal(res.status, 302);
    const to = new URL(res.headers.get('location'));
    assert.equal(`${to.origin}${to.pathname}`, redirect);
    assert.equal(to.searchParams.get('state'), 'st-1');
    return to.searchParams.get('code');
  };

  await t.test('the page shows six test users and a cancel button, with the request kept', async () => {
    const res = await dialog();
    assert.equal(res.status, 200);
    const page = await res.text();
    assert.equal((page.match(/name="login_as" value="1000000000000\d\d"/g) || []).length, 6);
    assert.match(page, /value="cancel">Cancel</);
    assert.match(page, new RegExp(`name="code_challenge" value="${challenge}"`));
  });

  await t.test('cancel redirects with access_denied and the state', async () => {
    const res = await dialog({ login_as: 'cancel' });
    const to = new URL(res.headers.get('location'));
    assert.deepEqual([to.searchParams.get('error'), to.searchParams.get('state'), to.searchParams.get('code')], ['access_denied', 'st-1', null]);
  });

  await t.test('a code is exchanged once, with the right verifier, for a token the Graph knows', async () => {
    const code = await approve();
    const wrong = await exchange({ code, code_verifier: b64url(crypto.randomBytes(32)) });
    assert.equal(wrong.status, 400);
    assert.equal((await exchange({ code, code_verifier: verifier })).status, 400, 'a refused exchange used the code up');

    const good = await approve();
    const res = await exchange({ code: good, code_verifier: verifier });
    assert.equal(res.status, 200);
    const tok = await res.json();
    assert.equal(tok.user_id, '100000000000001');
    const me = await (await fetch(new URL(`/me?fields=id,first_name&access_token=${tok.access_token}`, server.url))).json();
    assert.equal(me.first_name, 'Alice');
    assert.equal((await exchange({ code: good, code_verifier: verifier })).status, 400, 'a second exchange is refused');
  });

  await t.test('the exchange checks redirect_uri and client_id; a bad request is refused', async () => {
    for (const fields of [{ redirect_uri: 'http://127.0.0.1:1/callback' }, { client_id: 'other' }, { grant_type: 'password' }]) {
      const code = await approve();
      assert.equal((await exchange({ code, code_verifier: verifier, ...fields })).status, 400, JSON.stringify(fields));
    }
    const refused = [
      { redirect_uri: 'http://evil.example/callback' }, { redirect_uri: 'https://127.0.0.1/cb' }, { redirect_uri: 'javascript:alert(1)' },
      { code_challenge_method: 'plain' }, { code_challenge: 'short' }, { state: '' }, { response_type: 'token' },
    ];
    for (const extra of refused) assert.equal((await dialog({ login_as: '100000000000001', ...extra })).status, 400, JSON.stringify(extra));
    assert.equal((await dialog({ login_as: 'nobody' })).status, 404);
  });

  await t.test('a flood of approvals pushes out no pending code: it is refused at its source\'s bound', async () => {
    const pending = await approve();
    const statuses = new Map();
    for (let i = 0; i < 1500; i++) {
      const q = new URLSearchParams({ response_type: 'code', client_id: 'kt', redirect_uri: `http://127.0.0.1:${20000 + i}/callback`, state: 's', code_challenge: challenge, code_challenge_method: 'S256', login_as: '100000000000002' });
      const res = await fetch(new URL(`/dialog/oauth?${q}`, server.url), { redirect: 'manual' });
      statuses.set(res.status, (statuses.get(res.status) || 0) + 1);
    }
    assert.ok(statuses.get(429) > 1000, JSON.stringify([...statuses]));
    const res = await exchange({ code: pending, code_verifier: verifier });
    assert.equal(res.status, 200, 'the pending sign-in survived the flood');
  });
});
