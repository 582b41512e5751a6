#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo installation on first start and starts valtrix.
# Arguments are passed to the program (module word, CONFIG2 ...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VALTRIX_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
# The program and the database tool only: the tests are built by scripts/test.sh.
"$root/scripts/build.sh" --target valtrix valtrix-db
bin="$build/bin"
if [ -x "$root/scripts/prepare-demo.sh" ]; then
    "$root/scripts/prepare-demo.sh" "$bin"
fi
exec "$bin/valtrix" "$@"
