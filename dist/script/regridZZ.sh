#!/bin/bash
# A restart re-interpolated onto another grid: regridZZ.sh <old case> <new case>
# (regrid -i:<old> -o:<new>).
. "$(dirname "${BASH_SOURCE[0]}")/kvcase.sh"
exec "$kv_bin/regrid" "-i:${1:-}" "-o:${2:-}"
