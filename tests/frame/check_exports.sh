#!/usr/bin/env bash
# Checks the module's binary contract: the shared object defines exactly
# its four C entry points (and the linker's section markers), and leaves
# every drawing-library and baggage function undefined, to be resolved
# from the process that loads it.
set -euo pipefail
so=${1:?usage: check_exports.sh MODULE.so}
[[ -r $so ]] || { echo "check_exports: cannot read $so" >&2; exit 2; }

status=0
defined=$(nm -D --defined-only "$so" | awk 'NF == 3 { print $3 }' | sort)
expected=$(printf '%s\n' HPGL_Proc yyparse yylex initialize_plotter _edata _end __bss_start | sort)
if [[ $defined != "$expected" ]]; then
  echo "check_exports: $so defines a different set of dynamic symbols:" >&2
  diff <(echo "$expected") <(echo "$defined") | head -n 40 | sed 's/^/  /' >&2 || true
  status=1
fi

for fn in HPGL_Proc yyparse yylex initialize_plotter; do
  if ! nm -D --defined-only "$so" | grep -Eq "^[0-9a-f]+ T $fn\$"; then
    echo "check_exports: $fn is not an exported function" >&2
    status=1
  fi
done

undefined=$(nm -D --undefined-only "$so" | awk '{ print $NF }')
for fn in PdIsPrinter PdLoadFont PdQueryFont PdSetForeground PdChangeGC PdSetDashes PdDrawLine PdDrawText \
          QvBaggageOpen QvBaggageEof QvBaggageRead QvBaggageSeek QvBaggageClose; do
  if ! grep -qx "$fn" <<<"$undefined"; then
    echo "check_exports: $fn is not left undefined for the host" >&2
    status=1
  fi
done
if nm -D --defined-only "$so" | awk '{ print $NF }' | grep -Eq '^(Pd|Qv)'; then
  echo "check_exports: $so carries its own drawing-library or baggage functions" >&2
  status=1
fi
exit $status
