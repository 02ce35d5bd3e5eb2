#!/usr/bin/env bash
# Replay at max speed: plays bench/tapes/five-minutes.jsonl (five minutes at a table of the local server with
# --fast phases, a bet in most betting windows) back as fast as frames allow, headless and, under Xvfb, in a window,
# and prints the seconds each took and whether the final balance is the recorded one.
#   bench/replay_max.sh [--build DIR] [--tape FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
tape=bench/tapes/five-minutes.jsonl
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --tape) tape=$2; shift 2 ;;
    *) echo "usage: bench/replay_max.sh [--build DIR] [--tape FILE]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
recorded=$(grep -o '"t":[0-9.]*' "$tape" | tail -1 | cut -d: -f2)

# One replay: its seconds and its balance line.
play() {
  local name=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  "$@" --profile "$work/$name" --log "$work/$name.log" --replay "$tape" --replay-speed max > "$work/$name.out" 2>&1 || true
  t1=$(date +%s.%N)
  local balance
  balance=$(grep -q 'replay: final balance \([0-9-]*\) (recorded \1)' "$work/$name.out" && echo equal || echo differs)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }') $balance"
}

read -r headless hb < <(play headless "$build/kalvo-tenri" --headless)
line="replay: max speed of ${recorded} s recorded: headless ${headless} s (balance ${hb})"
if command -v Xvfb >/dev/null; then
  display=:$((200 + RANDOM % 500))
  Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  read -r windowed wb < <(DISPLAY=$display play window "$build/kalvo-tenri")
  line="$line, window ${windowed} s (balance ${wb})"
fi
echo "$line"
