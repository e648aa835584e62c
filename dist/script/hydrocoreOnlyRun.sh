#!/bin/bash
# Runs a compiled case in the current folder:
#   hydrocoreOnlyRun.sh <K-file without .k> Y|N <number of processes>
# hydrocore on <prefix>.kid (under mpirun for more than one process), connected to the monitor
# runwatch for "Y". The status is the solver's.
. "$(dirname "${BASH_SOURCE[0]}")/kvcase.sh"
if [ $# -ne 3 ]; then
  set -- "" "" ""
fi
prefix=$(kv_case_prefix "hydrocoreOnlyRun.sh <K-файл без .k> Y|N <число процессов>" "$@") || exit 8
: >"$prefix.run.log" 2>/dev/null
kv_solve "$prefix" "$2" "$3"
