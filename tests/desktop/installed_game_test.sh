#!/usr/bin/env bash
# Installs the build into a scratch root as a package would (prefix /usr) and checks the
# installation there. Usage: installed_game_test.sh CMAKE BUILD_DIR CHECK_SCRIPT
set -euo pipefail
cmake=$1 build=$2 check=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
"$check" "$root"
