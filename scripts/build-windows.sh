#!/usr/bin/env bash
# Cross-builds Kranx64.exe (and the Windows-side test programs) into build/windows.
# --target=<name> builds only that target (scripts/run.sh builds only Kranx64);
# other arguments go to CMake, e.g. -DKRANX_KRNX_SHA1=<digest>.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
targets=()
cmake_args=()
for arg in "$@"; do
  case "$arg" in
    --target=*) targets+=(--target "${arg#--target=}") ;;
    *) cmake_args+=("$arg") ;;
  esac
done
# The toolchain file is read on the first configure only; CMake keeps it in the
# cache and would warn of an unused variable if it were given again.
if [ ! -f build/windows/CMakeCache.txt ]; then
  cmake_args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${cmake_args[@]+"${cmake_args[@]}"}")
fi
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]+"${cmake_args[@]}"}"
cmake --build build/windows -j "${KRANX_JOBS:-$(nproc)}" "${targets[@]+"${targets[@]}"}"
