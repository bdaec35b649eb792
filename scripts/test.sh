#!/usr/bin/env bash
# Installs what is needed, checks the layout, builds both sides and runs every test:
# the native build (with AddressSanitizer and UBSan) under ctest, then the
# Windows build with its test programs under wine64 and Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/install-deps.sh
jobs=$(nproc)
# Layout first: a difference fails the run and names the command that mends it.
./scripts/check-format.sh

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build/native -j "$jobs"
ctest --test-dir build/native -j "$jobs" --output-on-failure
# How far the recompiled code has come: functions written and pending per folder.
build/native/programs/kranx_entry_progress

./scripts/build-windows.sh
ctest --test-dir build/windows --output-on-failure
