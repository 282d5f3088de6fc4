#!/usr/bin/env bash
# Fuzzes each target with afl-fuzz for a given time on its committed seed corpus, in the
# instrumented build (BRINDO_FUZZ: the address and undefined-behaviour sanitizers plus
# afl-fuzz's edge coverage; the same build runs the sanitizer suites). Each target sets up
# once and then runs input after input in one process (persistent mode).
#
# Usage: tests/fuzz/run.sh [seconds per target] [target...]   (default: 15 s, every target)
# The build is ${FUZZ_BUILD_DIR:-build-fuzz}/ (configured with BRINDO_FUZZ=ON when absent);
# afl-fuzz's output goes to its fuzz-out/<target>/. FUZZ_RESUME=1 resumes that output (its
# queue is the corpus grown so far) instead of starting afresh from the seeds.
#
# A crash or hang found is printed (with the input in base64 when small) and copied to
# <build>/fuzz-findings/<target>/, but does not fail the run: it may lie in code the
# change under test never touched. Commit such an input under tests/fuzz/crashes/<target>/
# with the fix; ctest replays it from then on. Only a fuzzer that cannot run fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_EACH=${1:-15}
shift || true
FUZZ_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
  cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDO_FUZZ=ON >/dev/null
fi
if ! grep -q '^BRINDO_FUZZ:BOOL=ON' "$FUZZ_DIR/CMakeCache.txt"; then
  echo "fuzz: $FUZZ_DIR is not built with BRINDO_FUZZ=ON"
  exit 1
fi
cmake --build "$FUZZ_DIR" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in tests/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# A sanitizer report is a crash to afl-fuzz; the machine's core and CPU settings are not ours.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
# afl-fuzz's own default here asks for a full stack unwind on every allocation: many times
# slower on the targets that build dialogs.
export LSAN_OPTIONS=detect_leaks=0:fast_unwind_on_malloc=1:symbolize=0
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1
export QT_QPA_PLATFORM=offscreen
if [ -n "${FUZZ_RESUME:-}" ]; then
  export AFL_AUTORESUME=1
else
  rm -rf "$FUZZ_DIR/fuzz-out"
fi

# Prints a finding so that it can be recovered from a CI log, and keeps it.
report() {
  local target=$1 kind=$2 input=$3
  local kept=$FUZZ_DIR/fuzz-findings/$target/$kind-$(basename "$input" | tr ':,' '__')
  mkdir -p "$(dirname "$kept")"
  cp "$input" "$kept"
  echo "fuzz: FOUND $target $kind: $kept ($(stat -c %s "$input") bytes)"
  # The replay's report is kept beside the input; the shell's own word on the abort is not wanted.
  (timeout 10 "$FUZZ_DIR/tests/fuzz/fuzz_$target" "$input" >"$kept.log" 2>&1 || true) 2>/dev/null
  grep -m 3 -E 'ERROR: |runtime error|property broken' "$kept.log" | sed 's/^/fuzz:   /' || true
  if [ "$(stat -c %s "$input")" -le 4096 ]; then
    echo "fuzz:   base64: $(base64 -w0 "$input")"
  fi
}

# afl-fuzz rewrites its input file for every input, and a target's scratch folder lies
# beside that file (the dialogs save their settings there, with fsync, every input): both
# go to a private folder in memory where there is one.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=$FUZZ_DIR
scratch=
trap 'rm -rf "$scratch"' EXIT

failed=0
findings=0
for target in "${targets[@]}"; do
  out=$FUZZ_DIR/fuzz-out/$target
  mkdir -p "$out"
  rm -rf "$scratch"
  scratch=$(mktemp -d "$scratch_root/brindo-fuzz-$target.XXXXXX")
  echo "fuzz: $target for ${SECONDS_EACH}s"
  # No allocation stacks recorded while fuzzing (a quarter of a dialog target's time): the
  # replay of a finding below reports them.
  ASAN_OPTIONS=$ASAN_OPTIONS:malloc_context_size=0 AFL_TMPDIR=$scratch \
    afl-fuzz -i "tests/fuzz/corpus/$target" -o "$out" -V "$SECONDS_EACH" -m none -t 5000 \
    -- "$FUZZ_DIR/tests/fuzz/fuzz_$target" @@ >"$out.log" 2>&1 || {
    echo "fuzz: afl-fuzz failed on $target; see $out.log"
    tail -n 20 "$out.log"
    failed=1
    continue
  }
  grep -E '^(execs_done|execs_per_sec|corpus_count|stability|saved_crashes|saved_hangs)' "$out/default/fuzzer_stats" |
    tr -s ' ' | paste -sd' ' | sed "s/^/fuzz: $target: /"
  for kind in crashes hangs; do
    for input in "$out/default/$kind"/id:*; do
      [ -e "$input" ] || continue
      report "$target" "$kind" "$input"
      findings=$((findings + 1))
    done
  done
done
if [ "$findings" -ne 0 ]; then
  echo "fuzz: $findings finding(s) kept in $FUZZ_DIR/fuzz-findings/ (replay: $FUZZ_DIR/tests/fuzz/fuzz_<target> <file>)"
else
  echo "fuzz: no crash or hang"
fi
exit "$failed"
