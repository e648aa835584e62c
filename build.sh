#!/usr/bin/env bash
# ./build.sh test  - install what is missing, configure, build, run every test
# ./build.sh demo  - the same set-up, then compile the example case and run the solver on it,
#                    serially and on 2 MPI processes
# ./build.sh asan  - the same as test in build-asan/, built with AddressSanitizer and
#                    UndefinedBehaviorSanitizer (-DKV_SANITIZE=ON)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=$ROOT/build
STAGE=$BUILD/kvor7qt

export CCACHE_BASEDIR=$ROOT
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
: "${JOBS:=$(nproc)}"

setup() {
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" ${KV_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD" -j "$JOBS"
}

run_tests() {
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600
}

run_demo() {
  local out=$BUILD/demo/cavity
  # exezz/ receives the user-code sources that casebuild writes by default
  rm -rf "$out" && mkdir -p "$out/exezz"
  cp examples/cavity/* "$out/"
  export KVOR7QT=$STAGE/
  echo "== casebuild $out/cavity.k"
  local rc=0
  (cd "$out" && "$STAGE/bin/casebuild" cavity.k -list -err:cavity.err) || rc=$?
  # casebuild returns 0 (no findings) or 2 (warnings) when the compile reached its end.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 2 ]; then
    echo "casebuild stopped with return code $rc; see $out/cavity.err"
    exit 1
  fi
  echo
  echo "Outputs of the example case are in $out:"
  ls -1 "$out"
  # the compiled case handed to the solver: case, variables, grid and geometry files
  local f
  for f in cavity.kid cavity.kphi cavity.kgr cavity.kgeo; do
    [ -f "$out/$f" ] || { echo "casebuild did not write $out/$f"; exit 1; }
  done
  echo "Compiled case: $out/cavity.kid, cavity.kphi, cavity.kgr (grid), cavity.kgeo (geometry)"
  # The solver on the compiled case: serially in $out, on 2 processes in a copy of it.
  local par=$BUILD/demo/cavity-np2
  rm -rf "$par" && cp -r "$out" "$par"
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  local failed=0
  echo
  echo "== hydrocore $out/cavity.kid"
  rc=0
  (cd "$out" && "$STAGE/bin/hydrocore" cavity.kid) || rc=$?
  echo "hydrocore ended with status $rc; its listing is $out/cavity.lst"
  [ "$rc" -eq 0 ] || failed=1
  echo
  echo "== mpirun -np 2 hydrocore $par/cavity.kid -p:"
  rc=0
  (cd "$par" && mpirun --oversubscribe --mca mpi_yield_when_idle 1 -np 2 "$STAGE/bin/hydrocore" cavity.kid -p:) || rc=$?
  echo "hydrocore on 2 processes ended with status $rc; its listing is $par/cavity.lst"
  [ "$rc" -eq 0 ] || failed=1
  return "$failed"
}

case "${1:-}" in
  test) setup; run_tests ;;
  demo) setup; run_demo ;;
  asan)
    BUILD=$ROOT/build-asan
    # A sanitizer report prints the stack of the place it found.
    export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
    # The benchmarks are not run by the tests; the Release build compiles them.
    setup -DKV_SANITIZE=ON -DKV_BENCH=OFF; run_tests ;;
  *) echo "usage: ./build.sh test | demo | asan" >&2; exit 2 ;;
esac
