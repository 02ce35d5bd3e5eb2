#!/usr/bin/env bash
# The windowed client's CPU share during deals, under Xvfb: signs in as a guest, takes a seat with quick play and
# samples the client's CPU time for a while at the table. Prints the share of one core for the client and for the
# X server, the client's peak resident memory and threads, and the same figures of a bare SDL2 window of the same
# size at 60 fps (bench/peers/bare_window.c, built here) measured after it under the same X server, with the ratios.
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
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
c0=$(ticks "$cpid"); x0=$(ticks "$xpid"); t0=$(date +%s.%N)
[ -n "${KT_PERF:-}" ] && perf record -g -o "$KT_PERF" -p "$cpid" -- sleep 8 >/dev/null 2>&1
sleep "$seconds"
c1=$(ticks "$cpid"); x1=$(ticks "$xpid"); t1=$(date +%s.%N)
rss=$(hwm "$cpid"); nthreads=$(threads "$cpid")
kill "$cpid" 2>/dev/null || true
deals=$(grep -c '"en":"WIN"' "$work/client.log" || true)

# The peer, for as long, under the same X server.
bare_cpu=""; bare_rss=""; bare_threads=""
if cc -O2 -o "$work/bare_window" bench/peers/bare_window.c $(pkg-config --cflags --libs sdl2) 2>"$work/cc.err"; then
  DISPLAY=$display "$work/bare_window" "${size%x*}" "${size#*x}" 2>/dev/null &
  bpid=$!
  pids+=($bpid)
  sleep 2
  b0=$(ticks "$bpid"); u0=$(date +%s.%N)
  sleep "$seconds"
  b1=$(ticks "$bpid"); u1=$(date +%s.%N)
  bare_rss=$(hwm "$bpid"); bare_threads=$(threads "$bpid")
  bare_cpu=$(awk -v b=$((b1 - b0)) -v hz="$hz" -v u0="$u0" -v u1="$u1" 'BEGIN { printf "%.2f", 100 * b / hz / (u1 - u0) }')
  kill "$bpid" 2>/dev/null || true
else
  echo "bare SDL2 window not built: $(head -1 "$work/cc.err")" >&2
fi

awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v size="$size" -v deals="$deals" \
  -v rss="$rss" -v threads="$nthreads" -v bcpu="$bare_cpu" -v brss="$bare_rss" -v bthreads="$bare_threads" \
  'BEGIN { wall = t1 - t0; cpu = 100 * c / hz / wall;
           printf "window %s, %.0f s at the table (%d deals ended so far)\n", size, wall, deals;
           printf "client: %.1f %% of one core, peak RSS %.1f MiB, %d threads\n", cpu, rss / 1024, threads;
           printf "Xvfb:   %.1f %% of one core\n", 100 * x / hz / wall;
           if (bcpu != "") {
             printf "bare SDL2 window at 60 fps: %.1f %% of one core, peak RSS %.1f MiB, %d threads\n", bcpu, brss / 1024, bthreads;
             printf "ratios: window CPU %.2f (target <= 2), peak RSS %.1f MiB (target <= 60; %.1fx the bare window)\n",
                    (bcpu > 0 ? cpu / bcpu : 0), rss / 1024, rss / brss } }'
grep "^window:" "$work/client.log" || true
