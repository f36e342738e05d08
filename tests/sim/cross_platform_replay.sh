#!/bin/sh
# Sessions the desktop program records replay in the WebAssembly build (under Node) to the same
# end state: the two builds compute the same game. Skipped (77) without a desktop build.
# Usage: cross_platform_replay.sh DESKTOP_UPDRAFT NODE WASM_UPDRAFT_JS
set -eu
native=$1
node=$2
wasm=$3
if [ ! -x "$native" ]; then
    echo "no desktop build at $native: skipped"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Three bots of different habits, so runs end by falls, spikes, revives and replays.
n=0
for bot in "--policy mixed" "--policy replay --reaction 0.3" "--policy revive --max-tilt 0.6"; do
    n=$((n + 1))
    # shellcheck disable=SC2086 # the options are words
    "$native" --headless --autopilot $bot --seconds 120 --record "$dir/$n.log" \
        >"$dir/desktop$n.txt" 2>&1 || {
        cat "$dir/desktop$n.txt"
        exit 1
    }
    want=$(grep -o 'state hash: [0-9a-f]*' "$dir/desktop$n.txt")
    if ! "$node" --no-experimental-fetch "$wasm" --headless --replay "$dir/$n.log" >"$dir/wasm$n.txt" 2>&1; then
        echo "bot $bot: the wasm replay failed (desktop: $want)"
        cat "$dir/wasm$n.txt"
        exit 1
    fi
    got=$(grep -o 'state hash: [0-9a-f]*' "$dir/wasm$n.txt")
    echo "bot $bot: desktop $want, wasm $got"
    [ "$want" = "$got" ] || exit 1
done
