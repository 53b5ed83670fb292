#!/usr/bin/env bash
# The include check must catch a planted include against the layer directions, and pass the copy
# once the plant is gone.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$here/../../src" "$copy/src"
cases=(
    "platform/KeyboardShortcuts.cpp|#include \"app/ShortcutNames.h\""
    "ui/HoverStyle.cpp|#include \"capture/AnswerView.h\""
    "capture/AnswerView.cpp|#include \"app/WindowController.h\""
    "account/LoginView.cpp|#include \"capture/SelectionModel.h\""
    "logger/Level.cpp|#include <QString>"
    "services/ChatStream.cpp|#include \"ui/ColorScheme.h\""
    "markdown/MarkdownView.cpp|#include \"capture/AnswerView.h\""
    "account/LoginView.cpp|#include \"markdown/MarkdownView.h\""
)
for c in "${cases[@]}"; do
    file=${c%%|*}
    line=${c#*|}
    printf '%s\n' "$line" >>"$copy/src/$file"
    if bash "$here/check_includes.sh" "$copy/src" >/dev/null; then
        echo "not caught: $line in $file"
        exit 1
    fi
    cp "$here/../../src/$file" "$copy/src/$file"
done
bash "$here/check_includes.sh" "$copy/src"
echo "every planted include was caught"
