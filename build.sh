#!/usr/bin/env bash
# ./build.sh test  - install what is missing, configure, build, run every test
# ./build.sh demo  - install what is missing, configure, build casebuild and hydrocore only,
#                    compile the example channel and run it on 2 MPI processes and serially,
#                    then the octree cavity serially and on 2 processes;
#                    ends with the paths of the VTK series to open in ParaView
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

# casebuild on <dir>/<name>.k in <dir>, with the further arguments; the demo stops unless the
# compile reaches its end (return code 2, with or without warnings).
demo_compile() {
  local dir=$1 name=$2 rc=0
  shift 2
  echo "== casebuild $dir/$name.k${*:+ $*}"
  (cd "$dir" && "$STAGE/bin/casebuild" "$name.k" -nologo -list -err:"$name.err" "$@" >/dev/null) ||
    rc=$?
  if [ "$rc" -ne 2 ] || [ ! -f "$dir/$name.kid" ] || [ ! -f "$dir/$name.kgr" ]; then
    echo "casebuild stopped with return code $rc; see $dir/$name.err"
    exit 1
  fi
}

# hydrocore on <dir>/<name>.kid serially (ranks 0) or on that many MPI processes: the end of
# its console (the verdict and the run time) and its status, which it returns.
demo_solve() {
  local dir=$1 name=$2 ranks=$3 rc=0
  echo
  if [ "$ranks" -gt 0 ]; then
    echo "== mpirun -np $ranks hydrocore $dir/$name.kid -p:"
    (cd "$dir" && mpirun --oversubscribe --mca mpi_yield_when_idle 1 -np "$ranks" \
      "$STAGE/bin/hydrocore" "$name.kid" -p: | tail -n 3) || rc=$?
  else
    echo "== hydrocore $dir/$name.kid"
    (cd "$dir" && "$STAGE/bin/hydrocore" "$name.kid" | tail -n 3) || rc=$?
  fi
  echo "hydrocore ended with status $rc; its listing is $dir/$name.lst"
  [ "$rc" -eq 0 ] || return "$rc"
  [ -f "$dir/$name.vtk.series" ] || { echo "hydrocore wrote no $dir/$name.vtk.series"; return 1; }
}

# A fresh copy of examples/<name>/ in build/demo/<folder>/ (with exezz/, where casebuild writes
# the user-code sources by default).
demo_copy() {
  local name=$1 dir=$BUILD/demo/$2
  rm -rf "$dir" && mkdir -p "$dir/exezz"
  cp "examples/$name/"* "$dir/"
}

# The demo builds the two programs it runs (and the install tree they read); compiles the
# example channel with a block and runs it on 2 MPI processes and serially; then the lid-driven
# cavity on the octree grid, serially and, compiled for 2 sub-domains, on 2 processes; and ends
# with the paths of the VTK series to open in ParaView.
run_demo() {
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release ${KV_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD" -j "$JOBS" --target casebuild hydrocore
  export KVOR7QT=$STAGE/
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  local failed=0
  # The channel: compiled once, run on 2 processes in a copy and serially in the first folder.
  local ch=$BUILD/demo/channelblock
  demo_copy channelblock channelblock
  demo_compile "$ch" channelblock
  echo "Compiled case: $ch/channelblock.kid, .kphi, .kgr (grid), .kgeo (geometry)"
  rm -rf "$ch-np2" && cp -r "$ch" "$ch-np2"
  demo_solve "$ch-np2" channelblock 2 || failed=1
  demo_solve "$ch" channelblock 0 || failed=1
  # The octree cavity, with its VTK series: a serial compile and run, and a compile for 2
  # sub-domains (-p:2) run on 2 processes.
  local oct=$BUILD/demo/cavityoct
  echo
  demo_copy cavityoct cavityoct
  sed -i 's/^IsSteady = T$/&\nIsSaveVTKRES = T/' "$oct/cavityoct.k"
  rm -rf "$oct-np2" && cp -r "$oct" "$oct-np2"
  demo_compile "$oct" cavityoct
  demo_compile "$oct-np2" cavityoct -p:2
  echo "Octree cavity: $oct/cavityoct.kgr (unstructured grid); its cells in $oct/cavityoct.kclst"
  demo_solve "$oct" cavityoct 0 || failed=1
  demo_solve "$oct-np2" cavityoct 2 || failed=1
  echo
  echo "Open in ParaView:"
  echo "$ch/channelblock.vtk.series"
  echo "$oct/cavityoct.vtk.series"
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
