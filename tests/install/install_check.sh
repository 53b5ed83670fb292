#!/usr/bin/env bash
# GIVEN a built tree
# WHEN it is installed into a temporary prefix
# THEN the program, its desktop entry and its icon are in place, the program finds every library it
#      needs from the prefix alone (the build tree gone from its search path), the entry passes
#      desktop-file-validate, and its Exec and Icon name what was installed
#
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
command -v desktop-file-validate >/dev/null || {
  echo "SKIP: desktop-file-validate is not installed (bash scripts/install-deps.sh --tests)"
  exit 77
}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
entry=$prefix/share/applications/app.brivane.Brivane.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/app.brivane.Brivane.svg
[[ -x $prefix/bin/brivane ]] || fail "bin/brivane is missing or not executable"
# A build with shared layer libraries installs them beside the program; nothing may come from $build.
libraries=$(ldd "$prefix/bin/brivane") || fail "ldd cannot read the installed program"
! grep -q 'not found' <<<"$libraries" || fail "the installed program lacks libraries: $(grep 'not found' <<<"$libraries")"
! grep -qF "$(cd "$build" && pwd -P)/" <<<"$libraries" || fail "the installed program loads libraries from the build tree"
[[ -f $entry ]] || fail "the desktop entry is missing"
[[ -s $icon ]] || fail "the icon is missing"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ -x $prefix/bin/${exec_line%% *} ]] || fail "Exec=$exec_line is not the installed program"
[[ $(sed -n 's/^Icon=//p' "$entry") == "$(basename "$icon" .svg)" ]] || fail "Icon= does not name the installed icon"
echo "install check passed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
