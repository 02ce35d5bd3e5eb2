'use strict';
// The Facebook side for local play: a fixed set of test users who are friends
// among each other, and access tokens handed out for them.

const crypto = require('node:crypto');
const { hashString } = require('./rng');

const TEST_USERS = [
  { id: '100000000000001', first_name: 'Alice', last_name: 'Tester', gender: 'female' },
  { id: '100000000000002', first_name: 'Bruno', last_name: 'Tester', gender: 'male' },
  { id: '100000000000003', first_name: 'Chitra', last_name: 'Tester', gender: 'female' },
  { id: '100000000000004', first_name: 'Dev', last_name: 'Tester', gender: 'male' },
  { id: '100000000000005', first_name: 'Esha', last_name: 'Tester', gender: 'female' },
  { id: '100000000000006', first_name: 'Farid', last_name: 'Tester', gender: 'male' },
];

// Undirected friendships by index: everyone has at least two friends and
// not everyone is a friend of everyone, so friend scopes differ.
const FRIEND_PAIRS = [
  [0, 1], [0, 2], [0, 3], [1, 2], [1, 4], [3, 4], [4, 5], [2, 5],
];

const MAX_TOKENS = 1000;
const AVATAR_COUNT = 48;

class Graph {
  constructor() {
    this.users = new Map(TEST_USERS.map((u) => [u.id, { ...u, email: `${u.first_name.toLowerCase()}@example.test` }]));
    this.friends = new Map(TEST_USERS.map((u) => [u.id, new Set()]));
    for (const [a, b] of FRIEND_PAIRS) {
      this.friends.get(TEST_USERS[a].id).add(TEST_USERS[b].id);
      this.friends.get(TEST_USERS[b].id).add(TEST_USERS[a].id);
    }
    this.tokens = new Map(); // token -> user id, oldest first
  }

  // By id, or by first name in any letter case.
  findUser(key) {
    if (typeof key !== 'string') return null;
    if (this.users.has(key)) return this.users.get(key);
    const k = key.toLowerCase();
    for (const u of this.users.values()) if (u.first_name.toLowerCase() === k) return u;
    return null;
  }

  issueToken(user) {
    const token = crypto.randomBytes(24).toString('hex');
    this.tokens.set(token, user.id);
    while (this.tokens.size > MAX_TOKENS) this.tokens.delete(this.tokens.keys().next().value);
    return token;
  }

  userForToken(token) {
    const id = typeof token === 'string' ? this.tokens.get(token) : undefined;
    return id ? this.users.get(id) : null;
  }

  friendIds(id) {
    return this.friends.get(id) || new Set();
  }

  // The server path of the picture that stands for a Facebook picture.
  pictureUrl(id) {
    return `/avatars/${1 + (hashString(String(id)) % AVATAR_COUNT)}.png`;
  }
}

module.exports = { Graph, AVATAR_COUNT };
