#!/bin/sh
# The manual page renders without a warning from man or groff, and names
# the program: tests/prep/man_page.sh PAGE
set -u
page=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] || [ -s "$err" ]; then
  echo "man -l $page: exit $status" >&2
  cat "$err" >&2
  exit 1
fi
grep -q '^NAME' "$out" && grep -q 'hpglprep' "$out" || { echo "$page: no NAME section naming hpglprep" >&2; exit 1; }
