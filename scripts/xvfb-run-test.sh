#!/usr/bin/env bash
# xvfb-run-test.sh <command> [arguments...]
#
# Runs one command on a private X server: starts its own Xvfb, which picks a free display
# number itself and reports it through a pipe (-displayfd), so several copies can start at
# the same moment without racing for a display; runs the command with DISPLAY set to it, on
# Qt's xcb platform with Mesa's software renderer (llvmpipe); stops that server by its process
# id and returns the command's exit status. The GL tests of the GUIs run under it (Qt's
# offscreen platform has no GL context).
set -u

if [ $# -eq 0 ]; then
  echo "usage: xvfb-run-test.sh <command> [arguments...]" >&2
  exit 2
fi
command -v Xvfb >/dev/null || { echo "xvfb-run-test.sh: Xvfb is not installed (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kvxvfb.XXXXXX") || exit 2
xvfb_pid=
cmd_pid=
cleanup() {
  [ -n "$cmd_pid" ] && kill "$cmd_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A test driver's time-out (TERM) or an interrupt stops the command and the server too.
trap 'exit 143' TERM
trap 'exit 130' INT

mkfifo "$work/display" || exit 2
# The server writes its display number into the pipe once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi 96 -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=
read -r -t 30 display <"$work/display"
if [ -z "$display" ]; then
  echo "xvfb-run-test.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi

# In the background, so that a TERM reaches the trap at once; the command keeps stdin.
DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@" <&0 &
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=
exit "$status"
