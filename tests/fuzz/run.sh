#!/usr/bin/env bash
# Builds the fuzz targets with AFL++'s gcc mode and the address and undefined-behaviour
# sanitizers, and fuzzes each for a given time on its committed seed corpus.
#
# Usage: tests/fuzz/run.sh [seconds per target] [target...]   (default: 15 s, every target)
# The build goes to ${FUZZ_BUILD_DIR:-build-fuzz}/; afl-fuzz's findings to its fuzz-out/.
# Every crash or hang found is copied to <build>/fuzz-findings/<target>/ and fails the run:
# commit such an input under tests/fuzz/crashes/<target>/ with the fix, and ctest replays it.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_EACH=${1:-15}
shift || true
FUZZ_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

# afl-g++ runs the project's own gcc (so -fexec-charset=GB18030 gives narrow literals the
# same bytes as in the program) and instruments the assembly. afl-g++-fast is not used:
# its gcc plug-in refuses Debian 12's gcc build.
if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
  CC=afl-gcc CXX=afl-g++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRINDO_SANITIZE=ON >/dev/null
fi
AFL_QUIET=1 cmake --build "$FUZZ_DIR" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in tests/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# A sanitizer report is a crash to afl-fuzz; the machine's core and CPU settings are not ours.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1
export QT_QPA_PLATFORM=offscreen
rm -rf "$FUZZ_DIR/fuzz-out" "$FUZZ_DIR/fuzz-findings"
found=0
for target in "${targets[@]}"; do
  out=$FUZZ_DIR/fuzz-out/$target
  mkdir -p "$out"
  echo "fuzz: $target for ${SECONDS_EACH}s"
  afl-fuzz -i "tests/fuzz/corpus/$target" -o "$out" -V "$SECONDS_EACH" -m none -t 5000 \
    -- "$FUZZ_DIR/tests/fuzz/fuzz_$target" @@ >"$out.log" 2>&1 || {
    echo "fuzz: afl-fuzz failed on $target; see $out.log"
    tail -n 20 "$out.log"
    found=1
    continue
  }
  grep -E '^(execs_done|execs_per_sec|corpus_count|saved_crashes|saved_hangs)' "$out/default/fuzzer_stats" |
    tr -s ' ' | paste -sd' ' | sed "s/^/fuzz: $target: /"
  for kind in crashes hangs; do
    for input in "$out/default/$kind"/id:*; do
      [ -e "$input" ] || continue
      mkdir -p "$FUZZ_DIR/fuzz-findings/$target"
      cp "$input" "$FUZZ_DIR/fuzz-findings/$target/$kind-$(basename "$input" | tr ':,' '__')"
      found=1
    done
  done
done
if [ "$found" -ne 0 ]; then
  echo "fuzz: findings in $FUZZ_DIR/fuzz-findings/ (replay one: $FUZZ_DIR/tests/fuzz/fuzz_<target> <file>)"
  exit 1
fi
echo "fuzz: no crash or hang"
