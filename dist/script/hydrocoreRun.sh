#!/bin/bash
# Compiles a case in the current folder and runs it:
#   hydrocoreRun.sh <K-file without .k> Y|N <number of processes> [CompOnly]
# casebuild <case>.k -list -err: -p:<n> (exezz/ made for its user-code sources); a status other than 2 (success) ends the script with
# that status. Then, without CompOnly, what hydrocoreOnlyRun.sh does. The consoles of both
# programs also go to <prefix>.run.log.
. "$(dirname "${BASH_SOURCE[0]}")/kvcase.sh"
if [ $# -lt 3 ] || [ $# -gt 4 ] || { [ $# -eq 4 ] && [ "$4" != CompOnly ]; }; then
  set -- "" "" ""
fi
prefix=$(kv_case_prefix "hydrocoreRun.sh <K-файл без .k> Y|N <число процессов> [CompOnly]" "$@") ||
  exit 8
# casebuild writes the case's user-code sources into exezz/ of the working folder
mkdir -p exezz
"$kv_bin/casebuild" "$1.k" -list -err: "-p:$3" </dev/null 2>&1 | tee -- "$prefix.run.log"
status=${PIPESTATUS[0]}
if [ "$status" != 2 ]; then
  exit "$status"
fi
if [ "${4:-}" = CompOnly ]; then
  exit 0
fi
kv_solve "$prefix" "$2" "$3"
