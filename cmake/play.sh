#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the demo game end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake/setup.sh dev >/dev/null
exec build/dev/app/deckhand frames --frames 120 "$@"
