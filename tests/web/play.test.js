'use strict';
// The web client in headless Chromium against the local server on loopback: a guest signs in, plays a deal with
// a bet, reloads the page and is still the same player with the same chips; on a desktop-sized page and on a
// phone-sized one with touch (a real tap signs in, text is typed into the page's text box).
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

  await t.test('phone: a tap signs in, a deal with a bet, typing a chat line, a reload keeps the player', async () => {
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
