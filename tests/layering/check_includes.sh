#!/usr/bin/env bash
# Fails when a file under src/ includes a folder that its layer may not use.
#   logger    -> (nothing of the program; no Qt)
#   platform  -> logger
#   services  -> logger, platform (and the generated BuildInfo.h for the build-time service defaults)
#   ui        -> logger
#   actions   -> (nothing)
#   account   -> logger, platform, services, ui, actions
#   capture   -> logger, platform, services, ui, actions, account
#   app       -> everything, and BuildInfo.h
# Usage: check_includes.sh [source root]   (default: the src/ folder beside tests/)
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}

declare -A allowed=(
    [logger]="brivane"
    [platform]="brivane platform"
    [services]="brivane platform services BuildInfo.h"
    [ui]="brivane ui"
    [actions]="actions"
    [account]="brivane platform services ui actions account"
    [capture]="brivane platform services ui actions account capture"
    [app]="brivane platform services ui actions account capture app BuildInfo.h"
)

status=0
for layer in "${!allowed[@]}"; do
    [ -d "$src/$layer" ] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"$rest")
        first=${target%%/*}
        ok=0
        for a in ${allowed[$layer]}; do
            [ "$first" = "$a" ] && ok=1
        done
        if [ $ok -eq 0 ]; then
            echo "$file:$line: the $layer layer may not include \"$target\" (allowed: ${allowed[$layer]})"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$layer" --include='*.h' --include='*.cpp' || true)
done

# The logging library is plain C++: no Qt header anywhere in it.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$src/logger" --include='*.h' --include='*.cpp'; then
    echo "the logger layer may not include Qt"
    status=1
fi
exit $status
