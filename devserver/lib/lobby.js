'use strict';
// Home-screen requests: daily bonus, chips history, reward chips, name change
// and the leaderboard.

const { int, textList, displayName } = require('./fields');
const { BONUS_AMOUNTS, MAX_REWARD_PER_HOUR } = require('./accounts');

// One credit may be a watched advertisement (100) or the home screen's doubling free-chips timer; the hourly cap
// per account is what bounds them all.
const MAX_REWARD = MAX_REWARD_PER_HOUR;
const LEADERBOARD_SIZE = 50;

// The first n of items in the order of cmp, without sorting them all: every account is a candidate on each request.
function best(items, n, cmp) {
  const top = [];
  for (const item of items) {
    if (top.length === n && cmp(item, top[n - 1]) >= 0) continue;
    let i = top.length;
    while (i > 0 && cmp(item, top[i - 1]) < 0) i--;
    top.splice(i, 0, item);
    if (top.length > n) top.pop();
  }
  return top;
}

class Lobby {
  constructor(ctx) {
    this.ctx = ctx;
    this.accounts = ctx.accounts;
    this.log = ctx.log;
    this.send = ctx.send;
  }

  handlers() {
    return {
      DB: (a) => this.onBonus(a),
      DBC: (a, d) => this.onCollect(a, d),
      CH: (a) => this.send(a, { en: 'CH', data: a.history }),
      URC: (a, d) => this.onReward(a, d),
      EUN: (a, d) => this.onRename(a, d),
      LB: (a, d) => this.onLeaderboard(a, d),
    };
  }

  onBonus(acct) {
    const st = this.accounts.bonusStatus(acct);
    if (!st.open) {
      this.send(acct, { en: 'DB', Message: 'Today\'s bonus is collected. Come back tomorrow.' });
      return;
    }
    this.send(acct, {
      en: 'DB',
      data: BONUS_AMOUNTS.map((amount, i) => ({ _id: `day${i + 1}`, day: i + 1, amount, amountShare: amount * 2 })),
      day: st.index + 1,
      index: st.index,
    });
  }

  onCollect(acct, d) {
    if (int(d.is_share, 0, 1) === null) this.log(`DBC from ${acct.un}: "is_share" should be 0 or 1; taken as 0`);
    const amount = this.accounts.collectBonus(acct);
    if (amount === null) {
      this.log(`DBC from ${acct.un}: already collected today`);
      this.send(acct, { en: 'DBC', Message: 'Today\'s bonus is collected already.', chips: acct.chips });
      return;
    }
    this.send(acct, { en: 'DBC', chips: acct.chips });
  }

  onReward(acct, d) {
    const rc = int(d.rc, 1, MAX_REWARD);
    if (rc === null) return this.log(`URC from ${acct.un}: "rc" must be a whole number from 1 to ${MAX_REWARD}`);
    if (!this.accounts.reward(acct, rc)) {
      this.log(`URC from ${acct.un}: over the hourly cap of reward chips; refused`);
      this.send(acct, { en: 'URC', Message: 'No more reward chips this hour. Come back later.', chips: acct.chips });
      return;
    }
    this.send(acct, { en: 'URC', chips: acct.chips });
  }

  onRename(acct, d) {
    const name = displayName(d.un);
    if (name === null) {
      this.log(`EUN from ${acct.un}: names must be 1 to 20 printable characters`);
    } else {
      acct.un = name;
      this.accounts.touch();
    }
    // The current name either way, so that the client shows what the server has.
    this.send(acct, { en: 'EUN', name: acct.un });
  }

  onLeaderboard(acct, d) {
    const ltime = int(d.ltime, 1, 2);
    const ltype = int(d.ltype, 1, 3);
    const tIds = d.tIds === undefined ? [] : textList(d.tIds, 5000, 64);
    if (ltime === null || (ltype !== 1 && ltype !== 3) || tIds === null) {
      return this.log(`LB from ${acct.un}: bad "ltime", "ltype" or "tIds"`);
    }
    const pool = ltype === 1 ? this.accounts.byId.values() : [acct, ...this.ctx.social.facebookFriends(acct, tIds)];
    const score = ltime === 1 ? (a) => this.accounts.weekChips(a) : (a) => a.chips;
    this.send(acct, {
      en: 'LB',
      data: best(pool, LEADERBOARD_SIZE, (a, b) => score(b) - score(a) || a.userID - b.userID).map((a) => ({
        _id: this.accounts.idFor(a, acct),
        pp: a.pp,
        un: a.un,
        cwchips: this.accounts.weekChips(a),
        chips: a.chips,
      })),
    });
  }
}

module.exports = { Lobby, best };
