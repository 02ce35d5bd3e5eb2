#!/usr/bin/env bash
# The windowed client's CPU share under Xvfb, in three samples, each with a client of its own: idle at home (the
# daily bonus closed), at a quiet table (the local server's normal pace) and at a busy table (the server's --fast
# phases: cards and coins in flight most of the time; the sample runs on until at least three deals have ended in
# it). Then the peers under the same X server: a bare SDL2 window at 60 fps and an SDL loop that draws nothing
# (bench/peers/bare_window.c, built here). Every figure is a share of one core, alone and with the X server's
# CPU of the same time, and the ratios are against the bare window (idle home also against the empty loop).
#
#   bench/window_cpu.sh [--build DIR] [--seconds N] [--size WxH]
#
# KT_DRAW_STATS=1 adds the window's own drawing figures from its log; KT_PERF=FILE records a perf profile of the
# busy table's client for 8 s.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
seconds=20
size=1280x720
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --fast) shift ;; # the busy sample always uses the server's fast phases
    --size) size=$2; shift 2 ;;
    *) echo "usage: bench/window_cpu.sh [--build DIR] [--seconds N] [--size WxH]" >&2; exit 2 ;;
  esac
done
client="$build/kalvo-tenri"
[ -x "$client" ] || { echo "no client at $client: build it first (./play builds build/release)" >&2; exit 1; }
cc -O2 -o "${TMPDIR:-/tmp}/kt-bare-window.$$" bench/peers/bare_window.c $(pkg-config --cflags --libs sdl2) ||
  { echo "the bare SDL2 window did not build" >&2; exit 1; }

work=$(mktemp -d)
mv "${TMPDIR:-/tmp}/kt-bare-window.$$" "$work/bare_window"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KT_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
pids+=($xpid)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
deals() { grep -c '"en":"WIN"' "$1" 2>/dev/null || true; }
hz=$(getconf CLK_TCK)

# sample NAME PID [LOG MIN_DEALS]: the process's and the X server's CPU over `seconds` (and on, up to 4 times as
# long, until MIN_DEALS deals have ended in LOG); writes "NAME cpu xcpu rss threads wall deals" to $work/figures.
sample() {
  local name=$1 pid=$2 log=${3:-} want=${4:-0}
  local c0 x0 t0 d0=0 c1 x1 t1 d1=0 waited=0
  c0=$(ticks "$pid"); x0=$(ticks "$xpid"); t0=$(date +%s.%N)
  [ -n "$log" ] && d0=$(deals "$log")
  if [ -n "${KT_PERF:-}" ] && [ "$name" = busy ]; then
    perf record -g -o "$KT_PERF" -p "$pid" -- sleep 8 >/dev/null 2>&1 || true
  fi
  while :; do
    sleep 1
    waited=$((waited + 1))
    [ -n "$log" ] && d1=$(deals "$log")
    [ "$waited" -ge "$seconds" ] && [ $((d1 - d0)) -ge "$want" ] && break
    [ "$waited" -ge $((4 * seconds)) ] && break
  done
  c1=$(ticks "$pid"); x1=$(ticks "$xpid"); t1=$(date +%s.%N)
  awk -v n="$name" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v rss="$(hwm "$pid")" \
    -v th="$(threads "$pid")" -v d=$((d1 - d0)) \
    'BEGIN { w = t1 - t0; printf "%s %.2f %.2f %.1f %d %.0f %d\n", n, 100 * c / hz / w, 100 * x / hz / w, rss / 1024, th, w, d }' \
    >>"$work/figures"
}

# client NAME SERVER_ARGS SCRIPT MIN_DEALS: a local server, a windowed client driven to its place, a sample.
client() {
  local name=$1 server_args=$2 script=$3 want=$4 dir="$work/$1"
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  (cd devserver && exec node server.js --port 0 --seed 7 $server_args) >"$dir/server.out" 2>"$dir/server.err" &
  local spid=$!
  pids+=($spid)
  for _ in $(seq 100); do grep -q '^listening ' "$dir/server.out" && break; sleep 0.1; done
  local url
  url=$(sed -n 's/^listening \(http:[^ ]*\).*/\1/p' "$dir/server.out")
  [ -n "$url" ] || { echo "the local server did not start" >&2; cat "$dir/server.err" >&2; exit 1; }
  printf '%s\nwait 100000\n' "$script" >"$dir/script"
  local oks
  oks=$(grep -c . "$dir/script")
  oks=$((oks - 1))
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$client" --server "$url" --profile "$dir/profile" --script "$dir/script" \
    --log "$dir/client.log" >"$dir/client.out" &
  local cpid=$!
  pids+=($cpid)
  for _ in $(seq 300); do [ "$(grep -c '^ok' "$dir/client.out" || true)" -ge "$oks" ] && break; sleep 0.1; done
  [ "$(grep -c '^ok' "$dir/client.out" || true)" -ge "$oks" ] ||
    { echo "the client did not reach its place ($name)" >&2; cat "$dir/client.out" >&2; exit 1; }
  grep -q '^window: ' "$dir/client.log" || { echo "the client opened no window ($name): $(head -1 "$dir/client.log")" >&2; exit 1; }
  sleep 2 # the place settles in
  sample "$name" "$cpid" "$dir/client.log" "$want"
  kill "$cpid" "$spid" 2>/dev/null || true
  wait "$cpid" "$spid" 2>/dev/null || true
  grep "^window:" "$dir/client.log" | sed "s/^/$name /" >>"$work/stats" || true
}

guest=$'until-shown LoginTypePopup 20\npress Guest\nuntil Home 20\nuntil-shown Daily_Bonus_Manager 10\nwait 1\nback'
table=$'\nwait 1\npress Play_Now\nuntil Game 20'
client home "" "$guest" 0
client quiet "" "$guest$table" 0
client busy "--fast" "$guest$table" 3

peer() {
  DISPLAY=$display "$work/bare_window" "${size%x*}" "${size#*x}" "${@:2}" 2>/dev/null &
  local bpid=$!
  pids+=($bpid)
  sleep 2
  sample "$1" "$bpid"
  kill "$bpid" 2>/dev/null || true
  wait "$bpid" 2>/dev/null || true
}
peer bare
peer empty idle

awk -v size="$size" '
  { cpu[$1] = $2; x[$1] = $3; rss[$1] = $4; th[$1] = $5; wall[$1] = $6; d[$1] = $7 }
  function ratio(a, b) { return b > 0 ? a / b : 0 }
  END {
    printf "window %s under Xvfb; CPU as %% of one core, alone and with the X server of the same time\n", size
    printf "home idle:   client %.1f %% (with Xvfb %.1f %%), peak RSS %.1f MiB, %d threads, %.0f s\n", cpu["home"], cpu["home"] + x["home"], rss["home"], th["home"], wall["home"]
    printf "table quiet: client %.1f %% (with Xvfb %.1f %%), peak RSS %.1f MiB, %.0f s, %d deals ended\n", cpu["quiet"], cpu["quiet"] + x["quiet"], rss["quiet"], wall["quiet"], d["quiet"]
    printf "table busy:  client %.1f %% (with Xvfb %.1f %%), peak RSS %.1f MiB, %.0f s, %d deals ended\n", cpu["busy"], cpu["busy"] + x["busy"], rss["busy"], wall["busy"], d["busy"]
    printf "bare SDL2 window at 60 fps: %.1f %% (with Xvfb %.1f %%), peak RSS %.1f MiB, %d threads\n", cpu["bare"], cpu["bare"] + x["bare"], rss["bare"], th["bare"]
    printf "SDL loop that draws nothing: %.1f %% (with Xvfb %.1f %%)\n", cpu["empty"], cpu["empty"] + x["empty"]
    bx = cpu["bare"] + x["bare"]
    printf "ratios: busy table %.2f (with Xvfb %.2f; target <= 1.5), quiet table %.2f (with Xvfb %.2f; target <= 1.1), idle home %.2f (with Xvfb %.2f; target <= 0.2), idle home against the empty loop %.1fx, peak RSS at a table %.1f MiB (target <= 40)\n",
      ratio(cpu["busy"], cpu["bare"]), ratio(cpu["busy"] + x["busy"], bx), ratio(cpu["quiet"], cpu["bare"]), ratio(cpu["quiet"] + x["quiet"], bx),
      ratio(cpu["home"], cpu["bare"]), ratio(cpu["home"] + x["home"], bx), ratio(cpu["home"], cpu["empty"]), (rss["busy"] > rss["quiet"] ? rss["busy"] : rss["quiet"])
  }' "$work/figures"
[ -f "$work/stats" ] && cat "$work/stats"
true
