'use strict';
// Finds an npm package in this folder's node_modules or, failing that, in the local game server's.
const path = require('path');

module.exports = function need(name) {
  for (const base of [__dirname, path.join(__dirname, '..', '..', '..', 'devserver')]) {
    let resolved;
    try {
      resolved = require.resolve(name, { paths: [base] });
    } catch (e) {
      if (e.code !== 'MODULE_NOT_FOUND') throw e;
      continue;
    }
    return require(resolved);
  }
  console.error(`peer: the npm package '${name}' is missing: run scripts/setup --tests, or npm ci in tests/support/peers`);
  process.exit(3);
};
