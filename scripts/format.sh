#!/usr/bin/env bash
# Formats every C++ source of the project with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files --cached --others --exclude-standard "*.cpp" "*.h" | xargs clang-format -i
