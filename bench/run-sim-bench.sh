#!/usr/bin/env bash
# Simulation speed: the game played headless by the autopilot for a minute and for an hour of
# game time, with the settings on disk (--data-dir, a fresh temporary folder) as a player has
# them, or in memory. Prints wall time, game seconds per wall second and peak RSS of both runs.
# Peaks are set at start-up, so they cannot show a slow leak: the heap check of
# `bench_sim_play --heap-check` compares the heap in use after 1 h and after 10 h instead.
# Usage: bench/run-sim-bench.sh [path/to/updraft] [long seconds, default 3600] [disk|memory]
set -euo pipefail

bin=${1:-build/bin/updraft}
long=${2:-3600}
store=${3:-disk}
short=60
if [[ "$store" != disk && "$store" != memory ]]; then
  echo "run-sim-bench: the store is disk or memory, not $store" >&2
  exit 2
fi
if [[ ! -x "$bin" ]]; then
  echo "run-sim-bench: $bin not found; build first (cmake --build --preset default)" >&2
  exit 2
fi
if ! "$bin" --help 2>/dev/null | grep -q -- '--autopilot'; then
  echo "run-sim-bench: $bin has no --autopilot option" >&2
  exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints "<wall seconds> <peak RSS kB>" of one run.
run() {
  local seconds=$1
  local where=()
  if [[ "$store" == disk ]]; then
    rm -rf "$tmp/store-$seconds"
    where=(--data-dir "$tmp/store-$seconds")
  fi
  /usr/bin/time -v "$bin" --headless --autopilot --seconds "$seconds" "${where[@]}" >"$tmp/out-$seconds.txt" 2>"$tmp/time-$seconds.txt" || {
    echo "run-sim-bench: the ${seconds} s run failed:" >&2
    tail -n 20 "$tmp/time-$seconds.txt" >&2
    exit 1
  }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
           n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$tmp/time-$seconds.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time-$seconds.txt")
  echo "$wall $rss"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); settings $store"
read -r short_wall short_rss < <(run "$short")
read -r long_wall long_rss < <(run "$long")
awk -v sw="$short_wall" -v sr="$short_rss" -v lw="$long_wall" -v lr="$long_rss" -v s="$short" -v l="$long" 'BEGIN {
  printf "%6d s of play: %8.2f s wall (%7.0fx real time), peak RSS %7d kB\n", s, sw, s / (sw > 0 ? sw : 1e-9), sr
  printf "%6d s of play: %8.2f s wall (%7.0fx real time), peak RSS %7d kB\n", l, lw, l / (lw > 0 ? lw : 1e-9), lr
  printf "peak RSS of the %d s run against the %d s run: %+.1f%% (peaks only)\n", l, s, (lr - sr) / sr * 100
}'
