#!/usr/bin/env bash
# ./build.sh test  - install what is missing, configure, build, run every test
# ./build.sh demo  - install what is missing, configure, build casebuild and hydrocore only,
#                    compile the example channel and run it on 2 MPI processes and serially,
#                    compile the octree cavity;
#                    ends with the path of the VTK series to open in ParaView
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

# The demo builds the two programs it runs (and the install tree they read), compiles the
# example channel with a block and the cavity on the octree grid, runs the channel serially and
# on 2 MPI processes, and ends with the path
# of the VTK series to open in ParaView.
run_demo() {
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release ${KV_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD" -j "$JOBS" --target casebuild hydrocore
  local name=channelblock
  local out=$BUILD/demo/$name
  # exezz/ receives the user-code sources that casebuild writes by default
  rm -rf "$out" && mkdir -p "$out/exezz"
  cp "examples/$name/$name.k" "$out/"
  export KVOR7QT=$STAGE/
  echo "== casebuild $out/$name.k"
  local rc=0
  (cd "$out" && "$STAGE/bin/casebuild" "$name.k" -list -err:"$name.err") || rc=$?
  # casebuild returns 2 when the compile reached its end (with or without warnings).
  if [ "$rc" -ne 2 ]; then
    echo "casebuild stopped with return code $rc; see $out/$name.err"
    exit 1
  fi
  local f
  for f in "$name.kid" "$name.kphi" "$name.kgr" "$name.kgeo"; do
    [ -f "$out/$f" ] || { echo "casebuild did not write $out/$f"; exit 1; }
  done
  echo "Compiled case: $out/$name.kid, $name.kphi, $name.kgr (grid), $name.kgeo (geometry)"
  # The octree variant of the cavity compiles to an unstructured grid file.
  local oct=cavityoct
  local octout=$BUILD/demo/$oct
  rm -rf "$octout" && mkdir -p "$octout/exezz"
  cp "examples/$oct/$oct.k" "$octout/"
  echo "== casebuild $octout/$oct.k"
  rc=0
  (cd "$octout" && "$STAGE/bin/casebuild" "$oct.k" -nologo -list -err:"$oct.err" >/dev/null) || rc=$?
  if [ "$rc" -ne 2 ] || [ ! -f "$octout/$oct.kgr" ]; then
    echo "casebuild stopped on the octree cavity with return code $rc; see $octout/$oct.err"
    exit 1
  fi
  echo "Octree cavity: $octout/$oct.kgr (unstructured grid); its objects in $octout/$oct.kclst"
  # The solver on the compiled case: serially in $out, on 2 processes in a copy of it.
  local par=$BUILD/demo/$name-np2
  rm -rf "$par" && cp -r "$out" "$par"
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  local failed=0
  echo
  echo "== mpirun -np 2 hydrocore $par/$name.kid -p:"
  rc=0
  (cd "$par" && mpirun --oversubscribe --mca mpi_yield_when_idle 1 -np 2 "$STAGE/bin/hydrocore" "$name.kid" -p: | tail -n 3) || rc=$?
  echo "hydrocore on 2 processes ended with status $rc; its listing is $par/$name.lst"
  [ "$rc" -eq 0 ] || failed=1
  echo
  echo "== hydrocore $out/$name.kid"
  rc=0
  (cd "$out" && "$STAGE/bin/hydrocore" "$name.kid" | tail -n 3) || rc=$?
  echo "hydrocore ended with status $rc; its listing is $out/$name.lst"
  [ "$rc" -eq 0 ] || failed=1
  [ -f "$out/$name.vtk.series" ] || { echo "hydrocore wrote no $out/$name.vtk.series"; failed=1; }
  echo
  echo "Open in ParaView:"
  echo "$out/$name.vtk.series"
  return "$failed"
}

case "${1:-}" in
  test) setup; run_tests ;;
  demo) run_demo ;;
  asan)
    BUILD=$ROOT/build-asan
    # A sanitizer report prints the stack of the place it found.
    export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
    # The benchmarks are not run by the tests; the Release build compiles them.
    setup -DKV_SANITIZE=ON -DKV_BENCH=OFF; run_tests ;;
  *) echo "usage: ./build.sh test | demo | asan" >&2; exit 2 ;;
esac
