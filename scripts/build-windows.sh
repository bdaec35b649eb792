#!/usr/bin/env bash
# Cross-builds Kranx64.exe (and the Windows-side test programs) into build/windows.
# Extra arguments go to CMake, e.g. -DKRANX_KRNX_SHA1=<digest>.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build/windows -j "$(nproc)"
