#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes of it; prints the
# files. Run scripts/format.sh to format them. A missing or failing clang-format fails the check too
# (scripts/packages-test.txt installs it).
# Usage: check-format.sh [tree]   (default: the repository; a tree is checked with its .clang-format)
# CLANG_FORMAT names the program (default: clang-format on the PATH).
set -euo pipefail
tool=${CLANG_FORMAT:-clang-format}
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "cannot check the format: $tool is not installed (see scripts/packages-test.txt)"
    exit 1
fi
if [ $# -gt 0 ]; then
    cd "$1"
    mapfile -t files < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||')
else
    cd "$(dirname "${BASH_SOURCE[0]}")/.."
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
    else
        mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h')
    fi
fi
# clang-format names each file it would change in its warnings, and exits non-zero for them; any
# other failure (it cannot run, it dies) names no file and must not read as "all formatted".
status=0
out=$(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 16 "$tool" --dry-run --Werror 2>&1) || status=$?
bad=$(sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' <<<"$out" | sort -u)
if [ -n "$bad" ]; then
    echo "$bad" | sed 's/^/not formatted: /'
    echo "run: bash scripts/format.sh"
    exit 1
fi
if [ $status -ne 0 ]; then
    echo "clang-format failed (status $status) without naming a file:"
    head -n 20 <<<"$out"
    exit 1
fi
