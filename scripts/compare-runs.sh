#!/usr/bin/env bash
# Records what the solver writes on the example cases and the run tests, so that two builds
# can be compared byte for byte (a refactoring must leave every file as it was).
#
#   scripts/compare-runs.sh record BUILD OUT   # runs the cases with the programs of BUILD
#                                              # (e.g. build/) and keeps their files in OUT
#   scripts/compare-runs.sh diff OUT1 OUT2     # lists every file that differs; status 1 if any
#
# record compiles each examples/<name>/<name>.k with casebuild and runs hydrocore on it serially
# in OUT/examples/<name>/ (the console of each program beside it, as <program>.out, with its
# status), then runs the run-test programs of BUILD (hydrocore_run_tests, flow_run_tests,
# split_run_tests; 4 shards each at a time) with KV_KEEP_RUNS=OUT/runtests, which keeps every
# test's work folder. The run times in listings and consoles and the folder of the run are
# masked, so that two records of the same program are identical. SWEEPS=N runs the examples at
# most N sweeps (their MaxSweep replaced; default: as written); TESTS=<gtest filter> selects
# the run tests (default: all).
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" >&2
  exit 2
}

ROOT=$(cd "$(dirname "$0")/.." && pwd)

# The texts that change from run to run of one program: the run times ("hhh.mm.ss:ms"), the
# folders the cases ran in, what mpirun says of its processes (their names, its own notes and
# crash reports) and the console's sweep lines. Applied to every text file of a record.
mask() {
  local dir=$1 f
  while IFS= read -r -d '' f; do
    if grep -qI . "$f" 2>/dev/null; then
      sed -i -E \
        -e 's#/tmp/hydrocore_run_[0-9]+/#/tmp/hydrocore_run_PID/#g' \
        -e "s#${dir}/#OUT/#g" \
        -e 's/[0-9]{3}\.[0-9]{2}\.[0-9]{2}:[0-9]{3}/TIME/g' \
        -e 's/(Process name: ).*/\1MPI/' \
        -e '/^\[[^] ]+:[0-9]+\] /d' \
        "$f"
    fi
  done < <(find "$dir" -type f -print0)
  # mpirun's own notes on the error output, each between two lines of dashes: which process
  # it names first depends on the timing, and the warnings of its event library.
  find "$dir" -type f -name stderr.txt -exec sed -i -E '/^-{20,}$/,/^-{20,}$/d; /^\[warn\] /d' {} +
  # The console's sweep lines come at a cadence measured on the clock (TimeOutSweep); the
  # listing keeps every sweep's figures.
  find "$dir" -type f \( -name stdout.txt -o -name hydrocore.out \) -exec sed -i -E '/^ISweep=/d' {} +
}

record() {
  local build out
  build=$(cd "$1" && pwd)
  mkdir -p "$2"
  out=$(cd "$2" && pwd)
  export KVOR7QT=$build/kvor7qt/
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  local bin=$KVOR7QT/bin
  rm -rf "$out/examples" "$out/runtests"
  local k name dir rc
  for k in "$ROOT"/examples/*/*.k; do
    name=$(basename "$k" .k)
    dir=$out/examples/$name
    mkdir -p "$dir/exezz"
    if [ -n "${SWEEPS:-}" ]; then
      sed -E "s/^MaxSweep *=.*/MaxSweep = ${SWEEPS}/" "$k" >"$dir/$name.k"
    else
      cp "$k" "$dir/$name.k"
    fi
    rc=0
    (cd "$dir" && "$bin/casebuild" "$name.k" -nologo -nogenf90 >casebuild.out 2>&1) || rc=$?
    echo "status $rc" >>"$dir/casebuild.out"
    if [ -f "$dir/$name.kid" ]; then
      rc=0
      (cd "$dir" && "$bin/hydrocore" "$name.kid" >hydrocore.out 2>&1) || rc=$?
      echo "status $rc" >>"$dir/hydrocore.out"
    fi
    echo "example $name done"
  done
  mkdir -p "$out/runtests"
  local t i pids
  for t in hydrocore_run_tests flow_run_tests split_run_tests; do
    pids=()
    for i in 0 1 2 3; do
      (cd "$build" && KV_KEEP_RUNS=$out/runtests GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=$i \
        "$build/core/$t" --gtest_filter="${TESTS:-*}" >"$out/runtests/$t.$i.gtest" 2>&1) &
      pids+=($!)
    done
    rc=0
    for i in "${pids[@]}"; do wait "$i" || rc=1; done
    echo "run tests $t done (status $rc)"
  done
  # The gtest consoles hold times per test: they go to logs/ (not compared), their verdicts
  # stay.
  mkdir -p "$out/logs"
  for t in "$out"/runtests/*.gtest; do
    # A shard that ran none of the selected tests has no verdicts.
    { grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' "$t" || true; } | sed -E 's/ \([0-9]+ ms\)$//' |
      sort -u >"$t.verdicts"
    mv "$t" "$out/logs/"
  done
  mask "$out"
}

# Not compared: the logs, and the runs whose course depends on the clock (a stop file or a
# signal that arrives while the run goes). SKIP=<regex> replaces the list.
SKIP=${SKIP:-'^\./(logs/|runtests/(ControlRun\.StopFileEndsTheRun|FaultRun\.StopSignalSavesAndEnds)/)'}

compare() {
  local a=$1 b=$2 rc=0 f
  while IFS= read -r f; do
    if [ ! -e "$b/$f" ]; then
      echo "only in $a: $f"
      rc=1
    elif ! cmp -s "$a/$f" "$b/$f"; then
      echo "differs: $f"
      rc=1
    fi
  done < <(cd "$a" && find . -type f | grep -Ev "$SKIP" | sort)
  while IFS= read -r f; do
    [ -e "$a/$f" ] || { echo "only in $b: $f"; rc=1; }
  done < <(cd "$b" && find . -type f | grep -Ev "$SKIP" | sort)
  [ $rc -eq 0 ] && echo "identical: $(cd "$a" && find . -type f | grep -Evc "$SKIP") files"
  return $rc
}

case "${1:-}" in
  record) [ $# -eq 3 ] || usage; record "$2" "$3" ;;
  diff) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
