'use strict';
// The web client in headless Chromium against the local server on loopback: a guest signs in, plays a deal with
// a bet, reloads the page and is still the same player with the same chips; on a desktop-sized page and on a
// phone-sized one with touch (a real tap signs in, a drag scrolls the table list, text is typed into the page's
// text box); Facebook's sign-in through the page's redirect, and a picture picked with the page's file chooser and
// one dropped on the canvas.
//
//   node --test tests/web/   (after scripts/build-web; ./test runs it)

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '../..');
const PLAY = path.join(ROOT, 'build/web/play');
const CHROMIUM = process.env.KT_CHROMIUM || '/usr/bin/chromium';

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['server.js', '--port', '0', '--fast', '--seed', '7', '--web', PLAY],
      { cwd: path.join(ROOT, 'devserver'), stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^listening (http:\S+)/m.exec(out);
      if (m) resolve({ child, url: m[1] });
    });
    child.stderr.resume();
    child.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
}

async function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'kt-chromium-'))}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
}

// The driver in the page: one command, its whole answer; the last line is "ok" or "error ...".
async function command(page, line) {
  const answer = await page.evaluate((l) => window.ktCommand(l), line);
  const lines = answer.split('\n');
  assert.equal(lines[lines.length - 1], 'ok', `${line}: ${answer}`);
  return lines.slice(0, -1);
}

async function state(page) {
  return JSON.parse((await command(page, 'state'))[0]);
}

// A drawn scene: many colours, not a blank or single-colour canvas.
async function assertDrawn(page, file) {
  const shot = await page.screenshot({ path: file, type: 'png' });
  const colours = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const probe = document.createElement('canvas');
    probe.width = 64;
    probe.height = 36;
    const g = probe.getContext('2d');
    g.drawImage(c, 0, 0, 64, 36);
    const d = g.getImageData(0, 0, 64, 36).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
    return seen.size;
  });
  assert.ok(shot.length > 5000, 'a screenshot');
  assert.ok(colours > 20, `the canvas shows a scene (${colours} colours)`);
}

// Where a person taps an object, in the page's pixels.
async function placeOf(page, objectPath) {
  const at = await page.evaluate((p) => window.ktPlaceOf(p), objectPath);
  assert.ok(at, `${objectPath} is drawn`);
  return at;
}

// Where an object is drawn once it stopped moving (a popup scales in as it opens).
async function placeWhenStill(page, objectPath) {
  let at = await placeOf(page, objectPath);
  for (let i = 0; i < 50; i++) {
    await command(page, 'wait 0.1');
    const now = await placeOf(page, objectPath);
    if (now.x === at.x && now.y === at.y) return now;
    at = now;
  }
  assert.fail(`${objectPath} does not stop moving`);
}

// The day's first visit home opens the daily bonus over everything: a person collects it first.
async function collectBonus(page) {
  await command(page, 'until-shown Daily_Bonus_Manager/Collect 20');
  await command(page, 'press Daily_Bonus_Manager/Collect');
  await command(page, 'wait 0.5');
}

async function playDeal(page) {
  await command(page, 'press Play_Now');
  await command(page, 'until Game 30');
  const before = (await state(page)).Chips;
  await command(page, 'until-shown Game_Controller/Player_Manager/0/Timer_IMG 60');
  await command(page, 'press Andar_Bet');
  await command(page, 'wait 0.5');
  const after = (await state(page)).Chips;
  assert.ok(after < before, `the stake left the balance (${before} -> ${after})`);
  // The deal's end: the result comes and the balance is the server's.
  await command(page, 'until-text Game_Controller/Countdown/Timer_Txt Game 90');
}

async function reloadKeepsPlayer(page) {
  // The menu may be open already (the back key opens it where no popup is open): it rests at x 0 when open,
  // once its slide is over.
  await command(page, 'wait 0.6');
  const menu = JSON.parse((await command(page, 'dump Game_Controller/Menu_Popup'))[0]);
  if (Math.abs(menu.pos[0]) > 1) {
    await command(page, 'press Menu');
    await command(page, 'wait 0.6');
  }
  await command(page, 'press Leave_Table');
  await command(page, 'press Yes');
  await command(page, 'until Home 30');
  const left = await state(page);
  await page.reload();
  await page.evaluate(() => window.ktReady);
  await command(page, 'until Home 30');
  const back = await state(page);
  assert.equal(back._id, left._id, 'the same player after a reload');
  assert.equal(back.Chips, left.Chips, 'the same chips after a reload');
}

test('web client', { timeout: 600000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(PLAY, 'index.wasm')), 'the web build is there (scripts/build-web)');
  const server = await startServer();
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.child.kill();
  });

  await t.test('desktop: sign-in, a deal with a bet, a reload keeps the player', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`${server.url}play/`);
    await page.evaluate(() => window.ktReady);
    await command(page, 'until-shown Guest 20');
    await command(page, 'press Guest');
    await command(page, 'until Home 20');
    await collectBonus(page);
    await playDeal(page);
    await assertDrawn(page, path.join(os.tmpdir(), 'kt-web-desktop.png'));
    await reloadKeepsPlayer(page);
    await page.close();
  });

  await t.test('facebook: the page leaves for the dialog and comes back signed in; a picture picked, one dropped', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`${server.url}play/?profile=fb`);
    await page.evaluate(() => window.ktReady);
    await command(page, 'until-shown LoginTypePopup/Facebook 20');
    const toDialog = page.waitForNavigation();
    await command(page, 'press Facebook');
    await toDialog;
    assert.match(page.url(), /\/dialog\/oauth\?.*code_challenge_method=S256/, 'the dialog with a PKCE challenge');
    const back = page.waitForNavigation();
    await page.click('button[value="100000000000002"]');
    await back;
    await page.evaluate(() => window.ktReady);
    assert.doesNotMatch(page.url(), /[?&](code|state)=/, 'the answer left the address');
    assert.match(page.url(), /[?&]profile=fb\b/, 'the page keeps its own query');
    await command(page, 'until Home 30');
    assert.equal((await state(page)).userName, 'Bruno Tester');
    // The token and the code are in no line of the page's log.
    const secret = logs.filter((l) => /access_token=(?!<)|"code"\s*:\s*"(?!<)|[?&]code=/.test(l));
    assert.deepEqual(secret, [], 'no secret in the log');
    const answerCount = logs.filter((l) => l.includes('came back from the log-in dialog')).length;
    assert.equal(answerCount, 1);

    // A reload at once signs in from what the page kept (the device's secret just given among it), without the
    // dialog.
    await page.reload();
    await page.evaluate(() => window.ktReady);
    await command(page, 'until Home 30');
    assert.equal((await state(page)).userName, 'Bruno Tester');
    assert.equal(logs.filter((l) => l.includes('leaving the page for the log-in dialog')).length, 1, 'one dialog');
    await collectBonus(page);

    // Change picture opens the page's chooser (with the click that pressed it); the chosen file is uploaded.
    const picture = path.join(os.tmpdir(), `kt-web-picture-${process.pid}.png`);
    fs.writeFileSync(picture, Buffer.from(await (await fetch(`${server.url}avatars/5.png`)).arrayBuffer()));
    t.after(() => fs.rmSync(picture, { force: true }));
    await command(page, 'press Profile_Open');
    const button = await placeWhenStill(page, 'Change_Picture');
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.mouse.click(button.x, button.y)])
      .catch((e) => assert.fail(`${e.message}; the page's log ends:\n${logs.slice(-15).join('\n')}`));
    assert.equal(await page.$eval('#kt-picture', (e) => e.accept), 'image/png,image/jpeg');
    await chooser.accept([picture]);
    const uploaded = async (other) => {
      for (let i = 0; i < 100; i++) {
        const pic = (await state(page)).ProfilePic;
        if (pic.startsWith('/uploads/') && pic !== other) return pic;
        await command(page, 'wait 0.1');
      }
      assert.fail(`no new picture: ${(await state(page)).ProfilePic}`);
    };
    const first = await uploaded('');

    // A file dropped on the canvas while the profile is open goes the same way.
    await page.evaluate(async (url) => {
      const bytes = await (await fetch(url)).arrayBuffer();
      const files = new DataTransfer();
      files.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
      document.getElementById('canvas').dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, `${server.url}avatars/3.png`);
    await uploaded(first);
    await assertDrawn(page, path.join(os.tmpdir(), 'kt-web-facebook.png'));
    await context.close();
  });

  await t.test('phone: a tap signs in, a drag scrolls the table list, a deal with a bet, typing a chat line, a reload keeps the player', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({
      viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
    });
    await page.goto(`${server.url}play/`);
    await page.evaluate(() => window.ktReady);
    await command(page, 'until-shown Guest 20');
    const guest = await placeOf(page, 'Guest');
    await page.touchscreen.tap(guest.x, guest.y);
    await command(page, 'until Home 20');
    await collectBonus(page);

    // The table list follows a finger dragged up over it.
    await command(page, 'press Tables');
    const row = 'Select_Table_Parent/Select_Table_Pre_3';
    await command(page, `until-shown ${row} 10`);
    const before = await placeWhenStill(page, row);
    await page.touchscreen.touchStart(before.x, before.y);
    for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(before.x, before.y - 10 * i);
    await page.touchscreen.touchEnd();
    const after = await placeWhenStill(page, row);
    assert.ok(before.y - after.y > 30 && before.y - after.y < 90, `the row moved up with the finger (${before.y} -> ${after.y})`);
    assert.equal(after.x, before.x, 'and not sideways');
    await command(page, 'back');

    await playDeal(page);
    await assertDrawn(page, path.join(os.tmpdir(), 'kt-web-phone.png'));

    // A chat line typed as on a phone: the tap on the field opens the page's text box (and so the keyboard).
    await command(page, 'press Chat');
    await command(page, 'wait 0.5');
    const field = await placeOf(page, 'Enter_Message');
    await page.touchscreen.tap(field.x, field.y);
    await page.waitForSelector('#kt-input', { visible: true, timeout: 5000 });
    await page.keyboard.type('hello table');
    await page.keyboard.press('Enter');
    let shown = false;
    for (let i = 0; i < 50 && !shown; i++) {
      await command(page, 'wait 0.1');
      shown = (await command(page, 'dump Chat_Parent')).some((l) => (JSON.parse(l).text || '').includes('hello table'));
    }
    assert.ok(shown, 'the typed line is in the table chat');
    assert.equal(await page.$eval('#kt-input', (e) => getComputedStyle(e).display), 'none', 'the text box closed');
    await command(page, 'back');

    await reloadKeepsPlayer(page);
    await context.close();
  });
});
