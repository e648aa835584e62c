#!/bin/sh
# The differentially heated cavity at Ra 1e3 and 1e4 against the published benchmark solution:
# each grid size given (default 64 and 128 CVs a side) serially and on 4 processes.
#   bench/heatcav.sh <build folder> [n ...]
set -e
build=$(cd "${1:?usage: bench/heatcav.sh <build folder> [n ...]}" && pwd)
shift
sizes=${*:-64 128}
export KVOR7QT="$build/kvor7qt-test/"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for n in $sizes; do
  for ra in 1e3 1e4; do
    "$build/bench/heatcav_mpibench" write "$ra" "$n" heatcav.k
    "$build/kvor7qt/bin/casebuild" heatcav.k -nologo -nogenf90 >/dev/null || [ $? -eq 2 ]
    "$build/bench/heatcav_mpibench" heatcav.kid "$ra" | sed -n '/^heated cavity/,$p'
    mpirun --oversubscribe -np 4 "$build/bench/heatcav_mpibench" heatcav.kid "$ra" -p: |
      sed -n '/^heated cavity/,$p'
  done
done
