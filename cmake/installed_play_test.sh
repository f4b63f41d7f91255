#!/usr/bin/env bash
# Installs the build tree $1 under a temporary prefix, runs the installed `deckhand play` from
# / with a private user data folder and checks that the demo ran to its end, wrote nothing
# under the prefix and left its packed content and signing key in the user data folder.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
before="$(cd "$work/prefix" && find . | sort)"

status=0
(cd / && XDG_DATA_HOME="$work/data" HOME="$work/home" "$work/prefix/bin/deckhand" play --fast) \
  >"$work/out.txt" 2>&1 || status=$?
fail() { echo "installed play: $1"; cat "$work/out.txt"; exit 1; }
[ "$status" -eq 0 ] || fail "exit code $status"
for line in "candy: 100" "bought shop item 101 with candy" "item 1 changed: 100 -> 70" "candy: 70"; do
  grep -qxF "$line" "$work/out.txt" || fail "missing line '$line'"
done
[ "$before" = "$(cd "$work/prefix" && find . | sort)" ] || fail "wrote into the installation"
[ -f "$work/data/deckhand/demo-signing/catalog_ed25519.pem" ] || fail "no signing key in the user data folder"
[ -d "$work/data/deckhand/demo-content/Package" ] || fail "no packed content in the user data folder"
echo "installed play: ok"
