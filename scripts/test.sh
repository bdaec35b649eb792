#!/usr/bin/env bash
# Installs what is needed, checks the layout, builds both sides and runs every test:
# the native build (with AddressSanitizer and UBSan) under ctest, then the
# Windows build with its test programs under wine64 and Xvfb. Each stage's wall
# time is printed at the end, also when a stage fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

stage_times=()
print_stage_times() {
    [ "${#stage_times[@]}" -gt 0 ] || return 0
    echo "Stage times (wall):"
    printf '  %s\n' "${stage_times[@]}"
}
trap print_stage_times EXIT
# stage <name> <command...>: runs the command and notes its wall time.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    local took=$((SECONDS - start))
    stage_times+=("$(printf '%-15s %4d min %02d s' "$name" $((took / 60)) $((took % 60)))")
    return "$status"
}

stage set-up ./scripts/install-deps.sh
# Layout first: a difference fails the run and names the command that mends it.
stage layout ./scripts/check-format.sh

# The native side is built with clang, whose sanitised debug builds take about
# half the time of GCC's; the Windows side is GCC's (mingw-w64).
native_build() {
    cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ && cmake --build build/native -j "$jobs"
}
stage "native build" native_build
stage "native tests" ctest --test-dir build/native -j "$jobs" --output-on-failure

stage "Windows build" ./scripts/build-windows.sh
stage "Windows tests" ctest --test-dir build/windows --output-on-failure
