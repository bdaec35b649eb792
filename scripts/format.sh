#!/usr/bin/env bash
# Formats every C and C++ source and header that git tracks, the *.inc entry
# lists among them, in place with clang-format and the rules in .clang-format.
#   ./scripts/format.sh          format the files
#   ./scripts/format.sh --list   print the files (NUL-separated), format nothing
# CLANG_FORMAT names another clang-format binary (the rules are written for
# 14); FORMAT_JOBS sets how many run at once (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}

list_files() {
    git ls-files -z -- host runtime game player programs tests benchmarks \
        | grep -zE '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inc)$' \
        | grep -zvE '(^|/)build/' || true
}

if [ "${1:-}" = "--list" ]; then
    list_files
    exit 0
fi
if [ "$#" -gt 0 ]; then
    echo "usage: $0 [--list]" >&2
    exit 2
fi

command -v "$clang_format" >/dev/null || { echo "$clang_format not found (./scripts/install-deps.sh installs it)" >&2; exit 1; }
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
[ "$version" = 14 ] || echo "warning: the rules are written for clang-format 14; $clang_format is version ${version:-unknown}" >&2

list_files | xargs -0 -r -n 16 -P "${FORMAT_JOBS:-$(nproc)}" "$clang_format" -i --style=file
