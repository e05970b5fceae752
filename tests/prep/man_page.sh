#!/bin/sh
# The manual page renders without a warning from man or groff and names the
# program; given the program too, the page and the program's --help list
# the same options:  tests/prep/man_page.sh PAGE [PROGRAM]
set -u
page=$1
program=${2:-}
out=$(mktemp) err=$(mktemp) help=$(mktemp)
trap 'rm -f "$out" "$err" "$help"' EXIT
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] || [ -s "$err" ]; then
  echo "man -l $page: exit $status" >&2
  cat "$err" >&2
  exit 1
fi
grep -q '^NAME' "$out" && grep -q 'hpglprep' "$out" || { echo "$page: no NAME section naming hpglprep" >&2; exit 1; }
[ -n "$program" ] || exit 0

# The long options each side names, one a line.
options() { grep -o -- '--[a-z][a-z-]*' "$1" | sort -u; }
"$program" --help >"$help" 2>&1 || { echo "$program --help failed" >&2; exit 1; }
sed -n '/^OPTIONS/,/^[A-Z]/p' "$out" >"$err"
if [ "$(options "$help")" != "$(options "$err")" ]; then
  echo "the options of $program --help and of $page differ:" >&2
  printf '%s\n' "--help: $(options "$help" | tr '\n' ' ')" "page:   $(options "$err" | tr '\n' ' ')" >&2
  exit 1
fi
