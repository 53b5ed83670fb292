#!/usr/bin/env bash
# Builds the event-stream parser's fuzz target with clang's libFuzzer in a temporary folder and
# runs it for a bounded time. Usage: run_fuzzer.sh <source dir> <seconds>
set -euo pipefail
source_dir=$1
seconds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clang=$(command -v clang++-14 || command -v clang++)
"$clang" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$source_dir/src" \
    "$source_dir/src/services/ServerSentEventParser.cpp" \
    "$source_dir/tests/fuzz/server_sent_event_parser_fuzz.cpp" \
    -o "$work/server_sent_event_parser_fuzz"

mkdir -p "$work/corpus"
cp "$source_dir"/tests/fuzz/corpus/* "$work/corpus/"
cd "$work"
./server_sent_event_parser_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -dict="$source_dir/tests/fuzz/server_sent_events.dict" corpus
