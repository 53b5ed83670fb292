#!/usr/bin/env bash
# Builds a fuzz target with clang's libFuzzer in a temporary folder and runs it for a bounded time
# over its seed corpus. Usage: run_fuzzer.sh <source dir> <target> <seconds>
#   server_sent_event_parser  the event-stream parser
#   markdown_stream           the Markdown stream renderer against one-shot renders (Qt offscreen)
set -euo pipefail
source_dir=$1
target=$2
seconds=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clang=$(command -v clang++-14 || command -v clang++)
# As in the main build, src/ is on no include path: a root of its own holds only the layers the
# target's layer may use, so the fuzz build cannot reach past the wall either.
mkdir -p "$work/include"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$work/include")
include_layers() {
    for layer in "$@"; do
        ln -s "$source_dir/src/$layer" "$work/include/$layer"
    done
}
case $target in
server_sent_event_parser)
    include_layers services
    sources=("$source_dir/src/services/ServerSentEventParser.cpp")
    corpus=$source_dir/tests/fuzz/corpus
    options=(-max_len=4096 -dict="$source_dir/tests/fuzz/server_sent_events.dict")
    libraries=()
    ;;
markdown_stream)
    include_layers markdown ui logger
    # The engine without its widgets, and its Qt classes' meta-objects.
    sources=()
    for file in "$source_dir"/src/markdown/*.cpp; do
        case $(basename "$file") in MarkdownView.cpp | MarkdownPage.cpp) continue ;; esac
        sources+=("$file")
    done
    moc=/usr/lib/qt6/libexec/moc
    for header in "$source_dir"/src/markdown/*.h; do
        if grep -q Q_OBJECT "$header"; then
            name=$(basename "$header" .h)
            case $name in MarkdownView | MarkdownPage) continue ;; esac
            "$moc" -I"$work/include" "$header" -o "$work/moc_$name.cpp"
            sources+=("$work/moc_$name.cpp")
        fi
    done
    # The test helpers are included as "support/Name.h" (see tests/CMakeLists.txt).
    ln -s "$source_dir/tests/support/common" "$work/include/support"
    sources+=("$source_dir/tests/support/common/TextDocumentDump.cpp")
    # The comparison the Markdown tests make, as "StreamComparison.h".
    flags+=(-fPIC -iquote "$source_dir/tests/markdown" $(pkg-config --cflags Qt6Gui libcmark-gfm))
    libraries=($(pkg-config --libs Qt6Gui libcmark-gfm))
    corpus=$source_dir/tests/fuzz/markdown_corpus
    # Qt and fontconfig keep caches until exit that the leak checker would report, for each input
    # and at exit.
    options=(-max_len=4096 -detect_leaks=0 -dict="$source_dir/tests/fuzz/markdown.dict")
    export ASAN_OPTIONS=detect_leaks=0
    export QT_QPA_PLATFORM=offscreen
    ;;
*)
    echo "unknown fuzz target: $target" >&2
    exit 2
    ;;
esac
"$clang" "${flags[@]}" "${sources[@]}" "$source_dir/tests/fuzz/${target}_fuzz.cpp" "${libraries[@]}" \
    -o "$work/${target}_fuzz"

mkdir -p "$work/corpus"
cp "$corpus"/* "$work/corpus/"
# A failing input is kept there as crash-* (its path is printed): copy it into the target's
# regression folder (for markdown_stream: tests/fuzz/markdown_regressions/).
artifacts=${BRIVANE_FUZZ_ARTIFACTS:-$PWD}
mkdir -p "$artifacts"
cd "$work"
"./${target}_fuzz" -max_total_time="$seconds" -timeout=20 -artifact_prefix="$artifacts/" "${options[@]}" corpus
