#!/usr/bin/env bash
# The coverage runtime against the real afl-fuzz: on the planted target afl-fuzz must run
# in persistent mode, see new edges (its queue grows past the one seed) and reach the crash.
# Usage: afl_selftest.sh <fuzz_planted executable> <scratch folder>
set -euo pipefail
target=$1
out=$2/afl-selftest
rm -rf "$out"
mkdir -p "$out/in"
printf 'xxx' >"$out/in/seed"
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1
export AFL_BENCH_UNTIL_CRASH=1 ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
afl-fuzz -i "$out/in" -o "$out/out" -V 500 -m none -t 1000 -- "$target" @@ >"$out/log" 2>&1 || {
  tail -n 20 "$out/log"
  exit 1
}
stats=$out/out/default/fuzzer_stats
grep -q 'Persistent mode binary detected' "$out/log" || { echo "not run in persistent mode"; exit 1; }
crashes=$(awk '/^saved_crashes/ {print $3}' "$stats")
queued=$(awk '/^corpus_count/ {print $3}' "$stats")
grep -E '^(execs_done|execs_per_sec|corpus_count|saved_crashes)' "$stats"
[ "$queued" -gt 1 ] || { echo "no new edge seen"; exit 1; }
[ "$crashes" -gt 0 ] || { echo "the planted crash was not found"; exit 1; }
grep -q 'FU!' "$out/out/default/crashes"/id:* || { echo "the crash found is not the planted one"; exit 1; }
