#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the demo game end to end: packs the demo
# content (generating the demo signing key in the build tree when absent), serves it on a
# loopback port and boots it to GameMain.Start(). Extra arguments go to `deckhand play`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake/setup.sh dev >/dev/null
exec build/dev/app/deckhand play "$@"
