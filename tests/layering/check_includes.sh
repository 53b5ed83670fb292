#!/usr/bin/env bash
# Fails when a file under src/ includes a folder that its layer may not use, in either spelling
# ("layer/X.h" or <layer/X.h>), or includes a path with ".." or a leading "/".
#   logger    -> (nothing of the program; no Qt; its own private detail/ folder)
#   platform  -> logger
#   services  -> logger, platform (and the generated BuildInfo.h for the build-time service defaults)
#   ui        -> logger
#   actions   -> (nothing)
#   markdown  -> logger, ui
#   account   -> logger, platform, services, ui, actions
#   capture   -> logger, platform, services, ui, actions, markdown, account
#   app       -> everything, and BuildInfo.h
# The build holds the same directions (each layer's headers sit behind an include root that only
# the targets linking the layer see, see CMakeLists.txt); this check adds what the compiler cannot
# refuse: a quoted include climbing out of its folder with "..".
# Usage: check_includes.sh [source root]   (default: the src/ folder beside tests/)
#        check_includes.sh --allowed LAYER  prints the folders LAYER may include
set -euo pipefail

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
# The first part of an include that names the program's own code; in <…> anything else is a system
# or library header.
program="brivane detail logger platform services ui actions markdown account capture app BuildInfo.h"

if [ "${1:-}" = "--allowed" ]; then
    [ -n "${allowed[${2:-}]+set}" ] || { echo "no such layer: ${2:-}" >&2; exit 2; }
    echo "${allowed[$2]}"
    exit 0
fi
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}

status=0
for layer in "${!allowed[@]}"; do
    [ -d "$src/$layer" ] || continue
    # file:line:#include "…" or <…>: one awk pass per layer keeps this fast.
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$src/$layer" --include='*.h' --include='*.cpp' |
        awk -v layer="$layer" -v allowed="${allowed[$layer]}" -v program="$program" '
            BEGIN {
                n = split(allowed, list, " "); for (i = 1; i <= n; i++) ok[list[i]] = 1
                n = split(program, list, " "); for (i = 1; i <= n; i++) own[list[i]] = 1
            }
            {
                quoted = match($0, /include[[:space:]]*"[^"]*"/)
                if (!quoted && !match($0, /include[[:space:]]*<[^>]*>/)) next
                spelled = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]*/, "", spelled)
                target = substr(spelled, 2, length(spelled) - 2)
                first = target; sub(/\/.*/, "", first)
                split($0, parts, ":")
                where = parts[1] ":" parts[2]
                if (target ~ /(^|\/)\.\.(\/|$)/ || target ~ /^\//) {
                    printf "%s: the %s layer may not include %s (no \"..\" or absolute paths: name the layer folder)\n", where, layer, spelled
                    bad = 1
                } else if ((quoted || (first in own)) && !(first in ok)) {
                    printf "%s: the %s layer may not include %s (allowed: %s)\n", where, layer, spelled, allowed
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
