#!/usr/bin/env bash
# The instructions per sweep of the cavity of cavity_bench -grid octree (Re 100, N x N, PF by
# KIVA) on both grids, counted by callgrind: each grid runs MaxSweep A and MaxSweep B sweeps
# (50 and 150), and (instructions of B - instructions of A) / (B - A) leaves out the start and
# the end of the run. The processor time of a loaded machine varies from run to run; the
# instruction count does not.
#
#   bench/cavity_bench_callgrind.sh [BUILD] [N] [A] [B]   # BUILD: build/ (its kvor7qt stage)
#
# Prints both figures, their ratio (goal of the time per sweep: at most 1.5), the costliest
# functions of each grid by their own instructions per sweep (TOP of them, 15 by default; the
# same difference of the two runs), and leaves the runs (callgrind.out of each, for
# callgrind_annotate) in a folder under /tmp.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
N=${2:-128} A=${3:-50} B=${4:-150} TOP=${TOP:-15}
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
# The own instructions of each function per sweep, (B - A) apart, the costliest first.
functions() {
  python3 - "$OUT/$1-$A/callgrind.out" "$OUT/$1-$B/callgrind.out" "$((B - A))" "$TOP" <<'PY'
import re, subprocess, sys

def own(path):
    out = subprocess.run(["callgrind_annotate", "--threshold=100", path], check=True,
                         capture_output=True, text=True).stdout
    cost = {}
    for line in out.splitlines():
        m = re.match(r"^\s*([\d,]+) \([^)]*\)\s+(?:\S*?:)?(.*?)(?: \[[^]]*\])?$", line)
        if m and "PROGRAM TOTALS" not in line:
            name = m.group(2)
            cost[name] = cost.get(name, 0) + int(m.group(1).replace(",", ""))
    return cost

a, b = own(sys.argv[1]), own(sys.argv[2])
sweeps, top = int(sys.argv[3]), int(sys.argv[4])
per = {k: (b.get(k, 0) - a.get(k, 0)) / sweeps for k in set(a) | set(b)}
total = sum(per.values())
for name, v in sorted(per.items(), key=lambda e: -e[1])[:top]:
    print(f"  {v:12.0f} {100 * v / total:5.1f} %  {name[:110]}")
PY
}
for grid in structured octree; do
  echo "own instructions per sweep, $grid:"
  functions "$grid"
done
echo "runs: $OUT"
