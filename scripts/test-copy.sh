#!/usr/bin/env bash
# Writes the test copy (test images of both executables, short films, data
# files, a CD image and Ogg tracks) into a folder and prints the two digests a
# build needs for it; then ./scripts/run.sh --game-dir <folder>
# --digests-from-copy builds the program with them and runs it on that folder.
# Installs what is needed, then builds only the copy's writer, in build/test-copy
# (without the sanitizers); KRANX_JOBS sets the build's jobs (default: one per
# processor). A relative folder is taken from the folder this script was
# started in.
#   scripts/test-copy.sh <folder>
set -euo pipefail
if [ "$#" -ne 1 ] || [ -z "$1" ]; then
  echo "usage: scripts/test-copy.sh <folder>" >&2
  exit 2
fi
folder=$1
[ "${folder#/}" != "$folder" ] || folder="$(pwd)/$folder"
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/install-deps.sh
cmake -S . -B build/test-copy -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKRANX_SANITIZE=OFF > /dev/null
cmake --build build/test-copy -j "${KRANX_JOBS:-$(nproc)}" --target kranx_test_copy_writer
build/test-copy/tests/game/whole_match/kranx_test_copy_writer "$folder"
