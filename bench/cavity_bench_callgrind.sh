#!/usr/bin/env bash
# The instructions per sweep of the cavity of cavity_bench -grid octree (Re 100, N x N, PF by
# KIVA) on both grids, counted by callgrind: each grid runs MaxSweep A and MaxSweep B sweeps
# (50 and 150), and (instructions of B - instructions of A) / (B - A) leaves out the start and
# the end of the run. The processor time of a loaded machine varies from run to run; the
# instruction count does not.
#
#   bench/cavity_bench_callgrind.sh [BUILD] [N] [A] [B]   # BUILD: build/ (its kvor7qt stage)
#
# Prints both figures, their ratio (goal of the time per sweep: at most 1.5), and leaves the
# runs (callgrind.out of each, for callgrind_annotate) in a folder under /tmp.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
N=${2:-128} A=${3:-50} B=${4:-150}
export KVOR7QT=$BUILD/kvor7qt/
OUT=$(mktemp -d /tmp/cavity_callgrind_XXXXXX)

# The example cavity as cavity_bench compiles it, with MaxSweep S, in OUT/GRID-S.
run() {
  local grid=$1 s=$2 d=$OUT/$1-$2
  mkdir -p "$d/exezz"
  sed -e "s/^N = .*/N = $N/" -e "s/^MaxSweep = .*/MaxSweep = $s/" \
    -e 's/^\[PHI Variables\]$/[PHI Variables]\nLESSolver("PF") = "KIVA"/' \
    "$ROOT/examples/cavity/cavity.k" > "$d/cavity.k"
  if [ "$grid" = octree ]; then
    sed -i -e 's/^TypeMesh = .*/TypeMesh = 3/' \
      -e 's/^\[Control\]$/[Unstructed Cartesian Grid]\nMaxLevel = 0\nNoLayers = 0\n[Control]/' \
      "$d/cavity.k"
  fi
  (cd "$d" && "$KVOR7QT/bin/casebuild" cavity.k -nologo -nogenf90 > casebuild.out 2>&1 || true)
  (cd "$d" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
    "$KVOR7QT/bin/hydrocore" cavity.kid > hydrocore.out 2>&1)
  sed -n 's/^summary: //p' "$d/callgrind.out"
}

perSweep() {
  local a b
  a=$(run "$1" "$A") b=$(run "$1" "$B")
  echo $(((b - a) / (B - A)))
}

s=$(perSweep structured) o=$(perSweep octree)
echo "instructions per sweep ($A to $B, $N x $N): structured $s, octree $o"
awk -v s="$s" -v o="$o" 'BEGIN { printf "octree over structured: %.3f (goal at most 1.5)\n", o / s }'
echo "runs: $OUT"
