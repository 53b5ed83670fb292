#!/usr/bin/env bash
# Fails when a file under src/ includes a folder that its layer may not use.
#   logger    -> (nothing of the program; no Qt; its own private detail/ folder)
#   platform  -> logger
#   services  -> logger, platform (and the generated BuildInfo.h for the build-time service defaults)
#   ui        -> logger
#   actions   -> (nothing)
#   markdown  -> logger, ui
#   account   -> logger, platform, services, ui, actions
#   capture   -> logger, platform, services, ui, actions, markdown, account
#   app       -> everything, and BuildInfo.h
# Usage: check_includes.sh [source root]   (default: the src/ folder beside tests/)
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}

declare -A allowed=(
    [logger]="brivane detail"
    [platform]="brivane platform"
    [services]="brivane platform services BuildInfo.h"
    [ui]="brivane ui"
    [actions]="actions"
    [markdown]="brivane ui markdown"
    [account]="brivane platform services ui actions account"
    [capture]="brivane platform services ui actions markdown account capture"
    [app]="brivane platform services ui actions markdown account capture app BuildInfo.h"
)

status=0
for layer in "${!allowed[@]}"; do
    [ -d "$src/$layer" ] || continue
    # file:line:#include "first/rest": one awk pass per layer keeps this fast.
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$layer" --include='*.h' --include='*.cpp' |
        awk -v layer="$layer" -v allowed="${allowed[$layer]}" '
            BEGIN { n = split(allowed, list, " "); for (i = 1; i <= n; i++) ok[list[i]] = 1 }
            {
                match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
                first = target; sub(/\/.*/, "", first)
                if (!(first in ok)) {
                    split($0, parts, ":")
                    printf "%s:%s: the %s layer may not include \"%s\" (allowed: %s)\n", parts[1], parts[2], layer, target, allowed
                    bad = 1
                }
            }
            END { exit bad }' || status=1
done

# The logging library is plain C++: no Qt header anywhere in it.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$src/logger" --include='*.h' --include='*.cpp'; then
    echo "the logger layer may not include Qt"
    status=1
fi
exit $status
