#!/usr/bin/env bash
# Installs every Debian package deckhand needs (idempotent), then configures and builds.
# Usage: cmake/setup.sh [preset [cmake options...]]   (default preset: dev)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates python3 python3-websockets
  clang-14 libclang-rt-14-dev clang-format-14
  liblua5.4-dev lua5.4
  libprotobuf-dev libprotoc-dev protobuf-compiler
  libboost-dev
  libcurl4-openssl-dev
  libcpp-httplib-dev
  nlohmann-json3-dev
  libssl-dev openssl
  zlib1g-dev gzip
  libzip-dev
  libsqlite3-dev
  libzxing-dev zbar-tools qrencode
  libstb-dev fonts-dejavu-core fonts-wqy-microhei
  libmpg123-dev libsndfile1-dev libsdl2-dev
  lame
  libglm-dev
  libspdlog-dev libfmt-dev
  libcli11-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  curl
  nginx
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

preset="${1:-dev}"
shift || true
cmake --preset "$preset" "$@"
cmake --build --preset "$preset"
