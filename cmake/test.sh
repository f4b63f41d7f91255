#!/usr/bin/env bash
# Installs what the project needs, checks the include order and the formatting, builds it
# with warnings as errors and runs every test: the unit and integration tests (CTest), the
# short fuzz runs, and the same tests under address+undefined sanitizers.
# Set DH_SKIP_ASAN=1 to leave out the sanitizer pass.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake/setup.sh dev -DDH_WERROR=ON
python3 cmake/check_layers.py
cmake/check_format.sh
ctest --preset dev -j "$jobs"

if [ -f fuzz/CMakeLists.txt ]; then
  cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 >/dev/null
  cmake --build build/fuzz
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
fi

if [ "${DH_SKIP_ASAN:-0}" != "1" ]; then
  cmake --preset asan -DDH_WERROR=ON >/dev/null
  cmake --build --preset asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"
fi
