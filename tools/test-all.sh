#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a plain build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded tests under ThreadSanitizer, a build under clang's thread-safety
# analysis, and every fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing_packages

jobs=$(nproc)
# One test more than the cores: the link's tests mostly wait out its reply timeouts.
test_jobs=$((jobs + 1))
tests_run=0
# Where the time went, printed at the end: each build, each suite, the fuzzers.
timings=()
# timed NAME COMMAND...: runs COMMAND and notes how long it took.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  timings+=("$name: $((SECONDS - start)) s")
}
# Adds the tests a build directory holds (matching an optional -R pattern) to the total.
count_tests() {
  local n
  n=$(ctest --test-dir "$1" -N "${@:2}" | sed -n 's/^Total Tests: //p')
  tests_run=$((tests_run + n))
}
# run_suite DIR TARGET CMAKE-ARGS...: builds TARGET (all: everything) and runs every test.
run_suite() {
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" "$@" >/dev/null
  timed "build $dir" cmake --build "$dir" -j"$jobs" --target "$target"
  QT_QPA_PLATFORM=offscreen timed "tests $dir" ctest --test-dir "$dir" --output-on-failure -j"$test_jobs"
  count_tests "$dir"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Line tables are all the stack traces need; full debug information would
# double the compile time.
# The plain build also builds the benchmarks, tools and both programs, so they keep compiling;
# the sanitizer build only what its tests run.
run_suite build all "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
run_suite build-asan tessaly_tests -DTESSALY_SANITIZE=address,undefined "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

# The tests whose threads share the model and the device.
threaded_tests=(tst_link tst_sim tst_control)
cmake -S . -B build-tsan -DTESSALY_SANITIZE=thread "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
timed "build build-tsan" cmake --build build-tsan -j"$jobs" --target "${threaded_tests[@]}"
# A long test runs as shares NAME_KofN (tests/CMakeLists.txt).
threaded_pattern="^($(IFS='|'; echo "${threaded_tests[*]}"))(_[0-9]+of[0-9]+)?\$"
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan-qt.supp" QT_QPA_PLATFORM=offscreen \
  timed "tests build-tsan" ctest --test-dir build-tsan --output-on-failure -j"$test_jobs" -R "$threaded_pattern"
count_tests build-tsan -R "$threaded_pattern"

# The model lock checked by clang's thread-safety analysis: the program's
# code builds with -Wthread-safety -Werror=thread-safety. Needs clang; skipped
# where it is not installed.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-thread-safety -DTESSALY_THREAD_SAFETY=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g0 -DNDEBUG" >/dev/null
  cmake --build build-thread-safety -j"$jobs" --target tessaly tessaly-sim tessaly_pages
fi

# Every libFuzzer target, for a bounded time each, from its seeds in
# tests/fuzz/corpus-NAME/ (new inputs go to a scratch corpus in the build).
# Needs clang; skipped where it is not installed.
if command -v clang++ >/dev/null 2>&1; then
  fuzz_seconds=${TESSALY_FUZZ_SECONDS:-60}
  cmake -S . -B build-fuzz -DTESSALY_FUZZ=ON -DTESSALY_SANITIZE=address,undefined \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
  timed "build build-fuzz" cmake --build build-fuzz -j"$jobs" --target fuzz_all
  fuzz_start=$SECONDS
  # The fuzzers run side by side, one per core, each for its own bounded time.
  pids=()
  for fuzzer in build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    work=build-fuzz/corpus/${name#fuzz_}
    mkdir -p "$work"
    seeds=tests/fuzz/corpus-${name#fuzz_}
    [ -d "$seeds" ] || seeds=
    echo "Fuzzing $name for ${fuzz_seconds}s (log: build-fuzz/$name.log)"
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$work" $seeds >"build-fuzz/$name.log" 2>&1 &
    pids+=($!)
  done
  fuzz_failed=0
  for pid in "${pids[@]}"; do wait "$pid" || fuzz_failed=1; done
  for log in build-fuzz/fuzz_*.log; do
    echo "--- $log"
    # A failure's report in full; a pass by its closing statistics.
    if [ "$fuzz_failed" = 1 ]; then cat "$log"; else grep -E '^(stat::|Done )' "$log" || tail -n 5 "$log"; fi
  done
  [ "$fuzz_failed" = 0 ] || { echo "A fuzzer failed" >&2; exit 1; }
  timings+=("fuzzers: $((SECONDS - fuzz_start)) s")
fi

printf '%s\n' "${timings[@]}"
# Reaching here means every suite and fuzzer passed (the script stops at the first failure).
echo "ctest: $tests_run passed, 0 failed"
