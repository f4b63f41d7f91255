#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the demo game end to end: packs the demo
# content into the user data folder (generating the demo signing key there when absent), serves it and the
# game-center service on a loopback port and runs it headless: the demo logs in by device, buys
# an item with candy and quits. Extra arguments go to `deckhand play`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake/setup.sh dev >/dev/null
exec build/dev/app/deckhand play "$@"
