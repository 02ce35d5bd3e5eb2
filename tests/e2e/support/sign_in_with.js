'use strict';
// Tries to sign in to the local server with ids taken from somewhere else (a recording): for each id a fresh
// connection sends a guest sign-in with it as the device ("GSP") and a Facebook sign-in with it as the Facebook
// user and the device, neither with a secret or a token. One JSON line a try: {"id", "en", "answer"}.
// Usage: node sign_in_with.js SERVER_URL ID...

const path = require('path');
const { Client } = require(path.join(__dirname, '../../../devserver/testing/harness'));

// The first answer with one of these codes, or null after the timeout.
function answer(client, codes, timeout = 3000) {
  return new Promise((resolve) => {
    const check = () => {
      const i = client.inbox.findIndex((m) => m && codes.includes(m.en));
      if (i < 0) return false;
      const [msg] = client.inbox.splice(i, 1);
      done(msg);
      return true;
    };
    const timer = setTimeout(() => done(null), timeout);
    const done = (msg) => {
      clearTimeout(timer);
      client.waiters = client.waiters.filter((w) => w !== check);
      resolve(msg);
    };
    client.waiters.push(check);
    check();
  });
}

async function main() {
  const [url, ...ids] = process.argv.slice(2);
  for (const id of ids) {
    const tries = [
      ['GSP', { sno: id, det: 'android', ver: '1.0.0', ult: 'guest' }, ['GSP']],
      ['TPSP', { tId: id, sno: id, un: 'Someone', pp: '', email: '', det: 'android', ver: '1.0.0' }, ['TPSP', 'logout']],
    ];
    for (const [en, data, codes] of tries) {
      const client = new Client(url);
      await client.connected();
      client.send(en, data);
      process.stdout.write(JSON.stringify({ id, en, answer: await answer(client, codes) }) + '\n');
      client.close();
    }
  }
}

main().then(
  () => process.exit(0),
  (err) => {
    process.stderr.write(`${err.stack || err}\n`);
    process.exit(1);
  },
);
