#!/usr/bin/env bash
# The include check must catch a planted include against the layer directions in either spelling,
# and any include that climbs with ".." or starts at "/"; it must pass allowed includes and library
# headers, and pass the copy once the plant is gone.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$here/../../src" "$copy/src"
# file|planted line|caught or passed
cases=(
    "platform/KeyboardShortcuts.cpp|#include \"app/ShortcutNames.h\"|caught"
    "platform/KeyboardShortcuts.cpp|#include <app/WindowController.h>|caught"
    "platform/KeyboardShortcuts.cpp|  #  include   <capture/AnswerView.h>|caught"
    "ui/HoverStyle.cpp|#include \"capture/AnswerView.h\"|caught"
    "ui/HoverStyle.cpp|#include <platform/Keychain.h>|caught"
    "capture/AnswerView.cpp|#include \"app/WindowController.h\"|caught"
    "capture/AnswerView.cpp|#include <app/WindowController.h>|caught"
    "account/LoginView.cpp|#include \"capture/SelectionModel.h\"|caught"
    "account/LoginView.cpp|#include <markdown/MarkdownView.h>|caught"
    "logger/Level.cpp|#include <QString>|caught"
    "logger/Level.cpp|#include <platform/AppPaths.h>|caught"
    "platform/AppPaths.cpp|#include <detail/Uuid.h>|caught"
    "platform/AppPaths.cpp|#include \"detail/Uuid.h\"|caught"
    "services/ChatStream.cpp|#include \"ui/ColorScheme.h\"|caught"
    "services/ChatStream.cpp|#include <BuildInfo.h>|passed"
    "platform/AppPaths.cpp|#include <BuildInfo.h>|caught"
    "actions/PromptType.cpp|#include <brivane/logger/Log.h>|caught"
    "markdown/MarkdownView.cpp|#include \"capture/AnswerView.h\"|caught"
    "account/LoginView.cpp|#include \"markdown/MarkdownView.h\"|caught"
    # a quoted include is looked up beside the file first, so ".." would slip past the build
    "platform/KeyboardShortcuts.cpp|#include \"../app/ShortcutNames.h\"|caught"
    "platform/KeyboardShortcuts.cpp|#include \"platform/../app/ShortcutNames.h\"|caught"
    "capture/AnswerView.cpp|#include <capture/../ui/HoverStyle.h>|caught"
    "ui/HoverStyle.cpp|#include \"/usr/include/x86_64-linux-gnu/qt6/QtCore/QString\"|caught"
    "ui/HoverStyle.cpp|#include \"HoverStyle.h\"|caught"
    # allowed directions and library headers pass
    "capture/AnswerView.cpp|#include <platform/Keychain.h>|passed"
    "capture/AnswerView.cpp|#include \"markdown/MarkdownView.h\"|passed"
    "platform/KeyboardShortcuts.cpp|#include <xcb/xcb.h>|passed"
    "platform/KeyboardShortcuts.cpp|#include <QString>|passed"
    "logger/Level.cpp|#include <nlohmann/json.hpp>|passed"
    "logger/Level.cpp|#include \"brivane/logger/Log.h\"|passed"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line want <<<"$c"
    printf '%s\n' "$line" >>"$copy/src/$file"
    got=passed
    bash "$here/check_includes.sh" "$copy/src" >/dev/null || got=caught
    if [ "$got" != "$want" ]; then
        echo "$line in $file: $got, should be $want"
        exit 1
    fi
    cp "$here/../../src/$file" "$copy/src/$file"
done
bash "$here/check_includes.sh" "$copy/src"
echo "every planted include was caught"
