#!/usr/bin/env bash
# Checks that every C and C++ source and header that git tracks (the set
# ./scripts/format.sh formats) is formatted as .clang-format says. Prints the
# files that differ and the command that fixes them; exits 1 when any differs.
# CLANG_FORMAT names another clang-format binary (the rules are written for
# 14); FORMAT_JOBS sets how many run at once (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
export clang_format

command -v "$clang_format" >/dev/null || { echo "$clang_format not found (./scripts/install-deps.sh installs it)" >&2; exit 1; }
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
[ "$version" = 14 ] || echo "warning: the rules are written for clang-format 14; $clang_format is version ${version:-unknown}" >&2

"$clang_format" --style=file --dump-config >/dev/null
jobs=${FORMAT_JOBS:-$(nproc)}

# One line per file that clang-format would change, or that it cannot read.
differing=$(./scripts/format.sh --list | xargs -0 -r -n 1 -P "$jobs" sh -c '
    out=$("$clang_format" --style=file --dry-run --Werror "$1" 2>&1) || { printf "%s\n" "$1"; exit 0; }
    [ -z "$out" ] || printf "%s\n" "$1"' sh | sort)

if [ -n "$differing" ]; then
    count=$(printf '%s\n' "$differing" | wc -l)
    echo "$count file(s) are not formatted as .clang-format says:"
    printf '%s\n' "$differing" | sed 's/^/  /'
    echo "Fix them with: ./scripts/format.sh"
    exit 1
fi
echo "Every source and header is formatted."
