#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes of it; prints the
# files. Run scripts/format.sh to format them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h')
fi
# clang-format names each file it would change in its warnings.
bad=$(printf '%s\0' "${files[@]}" | { xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 || true; } |
      sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "$bad" | sed 's/^/not formatted: /'
    echo "run: bash scripts/format.sh"
    exit 1
fi
