#!/usr/bin/env bash
# The format check itself: it names a badly formatted file, passes a tidy tree, and fails, rather
# than passing, when clang-format is missing or dies without naming a file.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-format.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp "$here/../../.clang-format" "$tree/"
mkdir -p "$tree/src" "$tree/bin"
printf 'int main() {\n    return 0;\n}\n' >"$tree/src/tidy.cpp"

# expect <name> <wanted status: pass|fail> <text the output must hold, or empty> -- command...
expect() {
    local name=$1 wanted=$2 text=$3
    shift 4
    local out status=0
    out=$("$@" 2>&1) || status=$?
    if { [ "$wanted" = pass ] && [ $status -ne 0 ]; } || { [ "$wanted" = fail ] && [ $status -eq 0 ]; }; then
        printf 'FAIL %s: wanted %s, got status %d:\n%s\n' "$name" "$wanted" "$status" "$out"
        exit 1
    fi
    if [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
        printf 'FAIL %s: output lacks "%s":\n%s\n' "$name" "$text" "$out"
        exit 1
    fi
    echo "ok $name"
}

# GIVEN a tree of tidy sources / WHEN checked / THEN it passes
expect tidy_tree pass "" -- bash "$check" "$tree"

# GIVEN a file with a statement crammed on one line / THEN the check fails and names it
printf 'int  f( ){return 1;}\n' >"$tree/src/crammed.h"
expect crammed_file fail "not formatted: src/crammed.h" -- bash "$check" "$tree"
rm "$tree/src/crammed.h"

# GIVEN no clang-format at all / THEN the check fails and says what is missing
expect missing_tool fail "clang-format" -- env CLANG_FORMAT="$tree/bin/no-such-clang-format" bash "$check" "$tree"

# GIVEN a clang-format that dies without naming a file (a broken install, a bad style file)
printf '#!/bin/sh\necho "clang-format: error while loading shared libraries" >&2\nexit 1\n' >"$tree/bin/broken"
chmod +x "$tree/bin/broken"
# THEN the check fails instead of reading the silence as "all formatted"
expect broken_tool fail "error while loading shared libraries" -- env CLANG_FORMAT="$tree/bin/broken" bash "$check" "$tree"
