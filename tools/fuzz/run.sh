#!/bin/sh
# Fuzzes for a bounded time: the fuzzers of a build instrumented for them (the test build, or
# a clang build with libFuzzer, ASan and UBSan that it makes in build/fuzz when given none).
# Each target keeps its corpus in build/fuzz/corpus-<target>; a crash leaves its input in
# build/fuzz/crashes-<target>. Keep it as a regression case in the folder its replay test
# reads: tests/driver/codec/regressions (driver_codec_test) or
# tests/driver/brask/regressions (driver_brask_test) or tests/app/core/regressions
# (app_core_test) or tests/driver/testsys/regressions (driver_testsys_txengine_test) or
# tests/tools/program_regressions/<static_capture|dynamic_log|latency_logs|port_files>
# (tools_program_fuzz_replay_test).
# Usage: tools/fuzz/run.sh [seconds [build folder]]   (default 60). The whole run fuzzes for
# 2.5 times that: the codec half of it, the seven other targets share the rest. FUZZ_JOBS
# (default 2) is the number of compile jobs and of fuzzers run at a time. A build folder
# given (make test's build/test) must hold the fuzzers already; nothing is compiled then.
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-60}
codec=$(( (seconds + 1) / 2 ))
short=$(( (seconds * 5 / 2 - codec + 6) / 7 ))
dir=build/fuzz
bin=${2:-$dir}/bin
started=$(date +%s)
mkdir -p "$dir"
all_targets="fuzz_codec fuzz_brask_reply fuzz_shell_files fuzz_sequence fuzz_static_capture
fuzz_dynamic_log fuzz_latency_logs fuzz_port_files"
if [ $# -ge 2 ]; then
  for target in $all_targets; do
    if [ ! -x "$bin/$target" ]; then
      echo "$bin/$target is missing: build $2 with VARNEL_FUZZ=ON first (make test-build does)." >&2
      exit 1
    fi
  done
else
  # The configuration's messages and the build's output are kept in $dir/build.log too (CI
  # fails on a warning in it).
  status=0
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DVARNEL_FUZZ=ON -DVARNEL_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON 2>"$dir/build.log" >/dev/null ||
    status=$?
  # shellcheck disable=SC2086 # the list of targets
  [ "$status" -ne 0 ] || cmake --build "$dir" --target $all_targets \
    -j "${FUZZ_JOBS:-2}" >>"$dir/build.log" 2>&1 || status=$?
  cat "$dir/build.log"
  [ "$status" -eq 0 ] || exit "$status"
  echo "== fuzz build: $(($(date +%s) - started)) s"
fi

# fuzz <target> <seconds> <seed and regression folders...>: its output goes to
# $dir/fuzz-<target>.log and is shown when it ends.
fuzz() {
  target=$1 time=$2
  shift 2
  mkdir -p "$dir/corpus-$target" "$dir/crashes-$target"
  started=$(date +%s)
  status=0
  ASAN_OPTIONS=detect_leaks=1 "$bin/$target" -max_total_time="$time" -print_final_stats=1 \
    -artifact_prefix="$dir/crashes-$target/" "$dir/corpus-$target" "$@" >"$dir/fuzz-$target.log" 2>&1 ||
    status=$?
  cat "$dir/fuzz-$target.log"
  echo "== $target: $(($(date +%s) - started)) s for $time s of fuzzing"
  return "$status"
}
# The targets, the codec first, one a line: <target> <seconds> <folders...>.
targets() {
  echo fuzz_codec "$codec" tools/fuzz/seeds tests/driver/codec/regressions
  echo fuzz_brask_reply "$short" tools/fuzz/brask_seeds tests/driver/brask/regressions
  echo fuzz_shell_files "$short" tools/fuzz/shell_seeds tests/app/core/regressions
  echo fuzz_sequence "$short" tools/fuzz/sequence_seeds tests/driver/testsys/regressions
  for target in static_capture dynamic_log latency_logs port_files; do
    echo "fuzz_$target" "$short" "tools/fuzz/program_seeds/$target" "tests/tools/program_regressions/$target"
  done
}

# FUZZ_JOBS fuzzers at a time (each uses one core): the targets are dealt out in turn to as
# many lanes, each of which runs its own one after the other.
lanes=${FUZZ_JOBS:-2}
pids=""
lane=0
while [ "$lane" -lt "$lanes" ]; do
  (
    n=0
    targets | while read -r line; do
      if [ $((n % lanes)) -eq "$lane" ]; then
        # shellcheck disable=SC2086 # the line is the target, its time and its folders
        fuzz $line || exit 1
      fi
      n=$((n + 1))
    done
  ) &
  pids="$pids $!"
  lane=$((lane + 1))
done
failed=0
for pid in $pids; do
  wait "$pid" || failed=1
done
exit "$failed"
