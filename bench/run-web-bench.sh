#!/usr/bin/env bash
# The web build against the desktop one, in one run on one machine:
#  - the headless simulation: one recorded session (the bot, SECONDS of game time) replayed by
#    the desktop program and by the WebAssembly program under Node, RUNS times each in
#    alternation; median, p99 and max wall seconds of each and the ratio of the medians (the
#    replay is the same work on both: the same frames, input and clock readings);
#  - the page's transfer size: every file of build-web/page/, gzipped (-9), and the total.
# Usage: bench/run-web-bench.sh [runs, default 7] [seconds, default 600]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-7}
seconds=${2:-600}
native=build/bin/updraft
wasm=build-web/bin/updraft.js
for f in "$native" "$wasm"; do
  [ -f "$f" ] || { echo "run-web-bench: $f not found (build the default and web presets)" >&2; exit 2; }
done
node=(node --no-experimental-fetch)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); node $(node --version)"
"$native" --headless --autopilot --seconds "$seconds" --record "$tmp/session.log" >"$tmp/record.txt"
want=$(grep -o 'state hash: [0-9a-f]*' "$tmp/record.txt")

wall() { # command... -> wall seconds; the replay must end in the recorded state
  local start end
  start=$(date +%s.%N)
  "$@" --headless --replay "$tmp/session.log" >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  grep -q "$want" "$tmp/out.txt" || { echo "run-web-bench: $* replayed to another state" >&2; cat "$tmp/out.txt" >&2; exit 1; }
  echo "$end - $start" | bc
}
: >"$tmp/native.txt"
: >"$tmp/wasm.txt"
for ((i = 0; i < runs; i++)); do
  wall "$native" >>"$tmp/native.txt"
  wall "${node[@]}" "$wasm" >>"$tmp/wasm.txt"
done
stats() { # file -> "median p99 max"
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    i = int(0.99 * NR); if (i < 0.99 * NR) i++
    p = v[i]
    printf "%.3f %.3f %.3f\n", m, p, v[NR] }'
}
read -r nm np nx < <(stats "$tmp/native.txt")
read -r wm wp wx < <(stats "$tmp/wasm.txt")
echo "replay of ${seconds} s of play, ${runs} runs each (wall seconds: median p99 max)"
echo "  desktop:         $nm $np $nx"
echo "  wasm under Node: $wm $wp $wx"
awk -v n="$nm" -v w="$wm" 'BEGIN { printf "  wasm / desktop (medians): %.2fx (goal <= 2x)\n", w / n }'

if [ -d build-web/page ]; then
  echo "page transfer size (gzip -9):"
  total=0
  for f in build-web/page/*; do
    [ -f "$f" ] || continue
    size=$(gzip -9 -c "$f" | wc -c)
    total=$((total + size))
    printf "  %-24s %10d bytes (raw %d)\n" "$(basename "$f")" "$size" "$(wc -c <"$f")"
  done
  awk -v t="$total" 'BEGIN { printf "  total %.2f MB (goal <= 4 MB)\n", t / 1e6 }'
else
  echo "page transfer size: build-web/page/ not built (scripts/build-web)"
fi
