#!/usr/bin/env bash
# Builds everything and runs the tests.
#   tools/test.sh            normal build in build/, every test
#   tools/test.sh asan       AddressSanitizer + UBSan build in build-asan/, every test
#   tools/test.sh tsan       ThreadSanitizer build in build-tsan/, the playback tests
#   tools/test.sh fuzz [S]   libFuzzer targets (clang) in build-fuzz/, each run S seconds (default 60)
# TCR95_JOBS limits the parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-normal}
jobs=${TCR95_JOBS:-$(nproc)}

tools/deps.sh

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  normal)
    configure build
    cd build && ctest -j "$jobs" --output-on-failure
    ;;
  asan)
    configure build-asan -DTCR95_SANITIZE=address -DTCR95_BENCH=OFF
    cd build-asan && ctest -j "$jobs" --output-on-failure
    ;;
  tsan)
    configure build-tsan -DTCR95_SANITIZE=thread -DTCR95_BENCH=OFF
    cd build-tsan && ctest -j "$jobs" --output-on-failure -L playback
    ;;
  fuzz)
    seconds=${2:-60}
    configure build-fuzz -DTCR95_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    status=0
    pids=()
    for dir in tests/fuzz/*/; do
      name=$(basename "$dir")
      exe=build-fuzz/bin/fuzz_$name
      [ -x "$exe" ] || continue
      work=build-fuzz/corpus-$name
      rm -rf "$work" && mkdir -p "$work"
      echo "fuzzing $name for $seconds s"
      "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/crash-$name-" "$work" "$dir/corpus" \
        > "build-fuzz/fuzz-$name.log" 2>&1 &
      pids+=("$!:$name")
    done
    for entry in "${pids[@]}"; do
      pid=${entry%%:*}; name=${entry#*:}
      if wait "$pid"; then
        echo "fuzz $name: $(grep -E '^#[0-9]+.*(DONE|pulse)' "build-fuzz/fuzz-$name.log" | tail -1)"
      else
        echo "fuzz $name FAILED:"; tail -60 "build-fuzz/fuzz-$name.log"; status=1
      fi
    done
    exit $status
    ;;
  *)
    echo "usage: tools/test.sh [normal|asan|tsan|fuzz [seconds]]" >&2
    exit 2
    ;;
esac
