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
# clang-format checks 100 files a call and names each file that differs in its
# diagnostics; a call that fails without naming one (a file it cannot read)
# checks its files one by one, so every such file is named too.
check_batch() {
    out=$("$clang_format" --style=file --dry-run --Werror "$@" 2>&1) && [ -z "$out" ] && return 0
    named=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: \(error\|warning\): .*/\1/p' | sort -u)
    if [ -n "$named" ]; then
        printf '%s\n' "$named"
        return 0
    fi
    for file in "$@"; do
        one=$("$clang_format" --style=file --dry-run --Werror "$file" 2>&1) && [ -z "$one" ] || printf '%s\n' "$file"
    done
}
export -f check_batch
differing=$(./scripts/format.sh --list | xargs -0 -r -n 100 -P "$jobs" bash -c 'check_batch "$@"' bash | sort -u)

if [ -n "$differing" ]; then
    count=$(printf '%s\n' "$differing" | wc -l)
    echo "$count file(s) are not formatted as .clang-format says:"
    printf '%s\n' "$differing" | sed 's/^/  /'
    echo "Fix them with: ./scripts/format.sh"
    exit 1
fi
echo "Every source and header is formatted."
