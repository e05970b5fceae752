#!/usr/bin/env bash
# Runs a command with three private X servers: a 24-bit TrueColor one as
# DISPLAY, an 8-bit PseudoColor one as HPGL_TEST_DISPLAY8, and a second
# 24-bit one as HPGL_TEST_INPUT_DISPLAY, for the suites that press keys
# and move the pointer (XTest): on it no other program's window can lie
# over theirs and take the events. All are stopped when the command ends;
# its exit status is returned.
set -uo pipefail

start_xvfb() { # depth -> sets XVFB_DISPLAY to the display number
  local depth=$1 fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: by default the server resets when its last client leaves,
  # and drops a connection that arrives meanwhile; the suite's programs
  # come and go in parallel, so one would find the display closed now and
  # then.
  Xvfb -displayfd 3 -screen 0 1280x1024x"$depth" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PIDS+=($!)
  local n
  read -r -t 20 n <"$fifo" || { echo "Xvfb (depth $depth) did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  # The number comes before the server may take clients: wait until a
  # client's connection is accepted and answered.
  local pid=${XVFB_PIDS[-1]} start=$SECONDS
  until xdpyinfo -display ":$n" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || ((SECONDS - start > 30)); then
      echo "Xvfb (depth $depth) on :$n does not accept clients" >&2
      return 1
    fi
    sleep 0.05
  done
  XVFB_DISPLAY=$n
}

XVFB_PIDS=()
cleanup() { for p in "${XVFB_PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

start_xvfb 24 || exit 1
d24=$XVFB_DISPLAY
start_xvfb 8 || exit 1
d8=$XVFB_DISPLAY
start_xvfb 24 || exit 1
dinput=$XVFB_DISPLAY
export DISPLAY=":$d24" HPGL_TEST_DISPLAY8=":$d8" HPGL_TEST_INPUT_DISPLAY=":$dinput"
"$@"
