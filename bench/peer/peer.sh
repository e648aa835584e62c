#!/usr/bin/env bash
# hydrocore side by side with OpenFOAM on the lid-driven and the heated cavity (peer.py says
# what is run and printed). Installs the Debian packages openfoam and time when missing.
#   bench/peer/peer.sh <build folder> [peer.py options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: bench/peer/peer.sh <build folder> [-reps K] [-cases LIST] [-scaling LIST] [-sweeps S] [-keep DIR]}
shift
[ -x "$build/kvor7qt/bin/hydrocore" ] || { echo "no hydrocore in $build/kvor7qt/bin" >&2; exit 2; }
[ -x "$build/bench/heatcav_mpibench" ] || { echo "no bench/heatcav_mpibench in $build" >&2; exit 2; }
# openfoam for the peer; time (GNU time) measures the peak memory of each run.
missing=()
for pkg in openfoam time; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
exec python3 "$here/peer.py" "$build" "$@"
