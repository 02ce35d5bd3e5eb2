#!/usr/bin/env bash
# bench/fuzz reports a target ended by a signal as stopped, with no crash: tests/bench/fuzz_stopped.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KT_BUILD=$1 bench/fuzz 1000000000 ws_frame codec >"$out/report" 2>&1 &
bench=$!
# Both targets run once their children of bench/fuzz exist; one gets a TERM, the other a KILL.
for _ in $(seq 100); do
  mapfile -t kids < <(pgrep -P "$bench")
  [ ${#kids[@]} -ge 2 ] && break
  sleep 0.1
done
[ ${#kids[@]} -ge 2 ] || { echo "the fuzz targets did not start"; cat "$out/report"; exit 1; }
sleep 2
kill -TERM "${kids[0]}"
kill -KILL "${kids[1]}"
wait "$bench"
cat "$out/report"
awk '$1 == "ws_frame" || $1 == "codec" { n++; if ($3 != 0 || $4 != 0 || $6 != "stopped") bad = 1 }
     END { exit (n == 2 && !bad) ? 0 : 1 }' "$out/report" || { echo "FAILED: a stopped run was not reported as stopped"; exit 1; }
echo "1 passed, 0 failed"
