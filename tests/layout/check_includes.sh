#!/usr/bin/env bash
# Every include points down the layout: a service of the stand-in viewer
# never includes the program or the preparer, the file toolkit nothing of
# the product, and a layer of the preparer nothing above it (read,
# geometry, module, interpret, write, the face, the program). A header of
# another folder is named from the root; a bare name must be a header of
# the including file's own folder. Prints each include that breaks the
# rule and fails if there is one.
set -euo pipefail
root=${1:?usage: check_includes.sh SOURCE_DIR}
cd "$root"

rank() {
  case $1 in
    prep/read/*) echo 1 ;;
    prep/geometry/*) echo 2 ;;
    prep/module/*) echo 3 ;;
    prep/interpret/*) echo 4 ;;
    prep/write/*) echo 5 ;;
    prep/hpglprep/*) echo 7 ;;
    prep/*) echo 6 ;;
  esac
}

status=0
broken() { echo "$1: includes \"$2\": $3"; status=1; }

while IFS= read -r file; do
  dir=$(dirname "$file")
  while IFS= read -r name; do
    if [[ $name != */* ]]; then
      # A bare name: the folder's own header, or for the services one of
      # the contract's.
      [[ -e $dir/$name || ($file == viewer/services/* && -e viewer/include/$name) ]] ||
        broken "$file" "$name" "no header of that name in $dir/"
      continue
    fi
    [[ -e $name ]] || broken "$file" "$name" "not a path from the root"
    case $file in
      files/*) broken "$file" "$name" "the file toolkit includes nothing of the product" ;;
      viewer/services/*)
        [[ $name == viewer/hpglview/* || $name == prep/* ]] &&
          broken "$file" "$name" "a service includes neither the program nor the preparer" ;;
      prep/*)
        if [[ $name == prep/* ]]; then
          (($(rank "$name") <= $(rank "$file"))) || broken "$file" "$name" "a lower layer of the preparer includes a higher one"
        elif [[ $name != files/* ]]; then
          broken "$file" "$name" "the preparer includes only itself and the file toolkit"
        fi ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find files viewer/services prep -name '*.cpp' -o -name '*.h' | sort)
exit $status
