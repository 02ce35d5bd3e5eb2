#!/usr/bin/env bash
# The windowed client's CPU share during deals, under Xvfb: signs in as a guest, takes a seat with quick play and
# samples the client's CPU time for a while at the table. Prints the share of one core for the client and for the
# X server.
#
#   bench/window_cpu.sh [--build DIR] [--seconds N] [--fast] [--size WxH]
#
# --fast runs the server's short phases: a deal every few seconds, cards and coins always in flight (a stress
# beyond a real deal). KT_DRAW_STATS=1 adds the window's own drawing figures from its log; KT_PERF=FILE records a
# perf profile of the client for 8 s.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
seconds=30
fast=()
size=1280x720
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --fast) fast=(--fast); shift ;;
    --size) size=$2; shift 2 ;;
    *) echo "usage: bench/window_cpu.sh [--build DIR] [--seconds N] [--fast] [--size WxH]" >&2; exit 2 ;;
  esac
done
client="$build/kalvo-tenri"
[ -x "$client" ] || { echo "no client at $client: build it first (./play builds build/release)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd devserver && exec node server.js --port 0 --seed 7 "${fast[@]}") >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening ' "$work/server.out" && break; sleep 0.1; done
url=$(sed -n 's/^listening \(http:[^ ]*\).*/\1/p' "$work/server.out")
[ -n "$url" ] || { echo "the local server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
pids+=($xpid)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

cat >"$work/script" <<SCRIPT
until-shown LoginTypePopup 20
press Guest
until Home 20
press Play_Now
until Game 20
wait 100000
SCRIPT
DISPLAY=$display SDL_AUDIODRIVER=dummy "$client" --server "$url" --profile "$work/profile" --script "$work/script" \
  --log "$work/client.log" >"$work/client.out" &
cpid=$!
pids+=($cpid)
for _ in $(seq 300); do [ "$(grep -c '^ok' "$work/client.out" || true)" -ge 5 ] && break; sleep 0.1; done
[ "$(grep -c '^ok' "$work/client.out" || true)" -ge 5 ] || { echo "the client did not reach the table" >&2; cat "$work/client.out" >&2; exit 1; }
sleep 2 # the table settles in

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
c0=$(ticks "$cpid"); x0=$(ticks "$xpid"); t0=$(date +%s.%N)
[ -n "${KT_PERF:-}" ] && perf record -g -o "$KT_PERF" -p "$cpid" -- sleep 8 >/dev/null 2>&1
sleep "$seconds"
c1=$(ticks "$cpid"); x1=$(ticks "$xpid"); t1=$(date +%s.%N)
deals=$(grep -c '"en":"WIN"' "$work/client.log" || true)
awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v size="$size" -v deals="$deals" \
  'BEGIN { wall = t1 - t0;
           printf "window %s, %.0f s at the table (%d deals ended so far)\n", size, wall, deals;
           printf "client: %.1f %% of one core\n", 100 * c / hz / wall;
           printf "Xvfb:   %.1f %% of one core\n", 100 * x / hz / wall }'
grep "^window:" "$work/client.log" || true
