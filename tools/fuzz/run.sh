#!/bin/sh
# Fuzzes the codec for a bounded time: a clang build with libFuzzer, ASan and UBSan in
# build/fuzz. A crash leaves its input in build/fuzz/crashes; keep it as a regression case
# under tests/driver/codec/regressions, where driver_codec_test replays every file.
# Usage: tools/fuzz/run.sh [seconds]   (default 60)
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-60}
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DVARNEL_SANITIZE=ON >/dev/null
cmake --build "$dir" --target fuzz_codec -j "${FUZZ_JOBS:-2}"
mkdir -p "$dir/corpus" "$dir/crashes"
ASAN_OPTIONS=detect_leaks=1 "$dir/bin/fuzz_codec" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$dir/crashes/" "$dir/corpus" tools/fuzz/seeds tests/driver/codec/regressions
