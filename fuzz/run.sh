#!/usr/bin/env bash
# Runs one fuzz target for a given time:
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# TARGET is plot, colors, author, helpfile, prep_reader, prep, print or screen8. Builds the fuzz tree
# (clang-14; $HPGL_FUZZ_BUILD, default build-fuzz) if needed, seeds the
# working corpus from the examples, the real-world plots in
# ../shared/corpus and the inputs kept in fuzz/corpus/TARGET, and runs
# under private X servers unless DISPLAY is set. Crashes land in
# BUILD/artifacts/TARGET/; the exit status is libFuzzer's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=${1:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}
shift 2
case $target in
  plot|colors|author|helpfile|prep_reader|prep|print|screen8) ;;
  *) echo "fuzz/run.sh: unknown target '$target' (plot, colors, author, helpfile, prep_reader, prep, print, screen8)" >&2; exit 2 ;;
esac

build=${HPGL_FUZZ_BUILD:-build-fuzz}
[[ $build == /* ]] || build=$root/$build
if [[ ${HPGL_FUZZ_NO_BUILD:-0} != 1 ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHPGL_BUILD_FUZZ=ON -DHPGL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "fuzz_$target" -j"$(nproc)" >/dev/null
fi

work=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$work" "$artifacts"
shared=$root/../shared/corpus
[[ -d $shared ]] || shared=$root/../../shared/corpus  # from a worktree beside the clone

plots() { # every seed plot file
  ls "$root"/examples/*.hpgl "$root"/examples/helpfile/*.hpgl 2>/dev/null || true
  ls "$shared"/* 2>/dev/null | grep -v '/MANIFEST.md$' || true
}

seed() { # name, then the bytes on stdin
  cat >"$work/seed-$1"
}

case $target in
  plot)
    # The leading byte says how the baggage member is kept: 0 stored,
    # 1 compressed.
    for f in $(plots); do
      b=$(basename "$f")
      for s in 0 1; do
        { printf "\\x0$s"; head -c 32768 "$f"; } | seed "$s-$b"
      done
    done
    ;;
  prep)
    # The leading byte picks the options: bit 0 labels as strokes, bit 1
    # the second page, bit 2 a tall window.
    for f in $(plots); do
      b=$(basename "$f")
      for s in 0 1 6; do
        { printf "\\x0$s"; head -c 32768 "$f"; } | seed "$s-$b"
      done
    done
    ;;
  colors)
    [[ -f examples/example.hpcolors ]] && seed example <examples/example.hpcolors
    printf '1 red\n2 gold\n3 firebrick\n4 maroon\n5 orange\n6 pink\n7 turquoise\n8 violet\n' | seed all
    printf '0 black\n9 white\n-1 blue\n+2 cyan\n3\n' | seed edges
    ;;
  author)
    printf 'plot.hpgl' | seed file
    printf 'plot.hpgl;pens' | seed colours
    printf '  !tour.hpgl ; pens ; -adobe-helvetica-bold-r-normal--12-120-*-*-*-*-iso8859-1 ;x' | seed all
    printf 'a;;b' | seed empty
    ;;
  print)
    # The leading byte chooses the format, the window, the paper, the
    # resolution and one page or two.
    i=0
    for f in $(plots); do
      for s in $((i % 8 | 8)) $((i * 37 % 256)); do
        { printf "\\x$(printf %02x $s)"; head -c 16384 "$f"; } | seed "$s-$(basename "$f")"
      done
      i=$((i + 1))
    done
    ;;
  screen8)
    # Cells left free, the colour file's length, the colour file, the plot.
    pens=$(head -c 255 examples/example.hpcolors 2>/dev/null || true)
    for f in $(plots | head -12); do
      for k in 0 3 20; do
        { printf "\\x$(printf %02x $k)\\x$(printf %02x ${#pens})"; printf '%s' "$pens"; head -c 8192 "$f"; } |
          seed "$k-$(basename "$f")"
      done
    done
    ;;
  prep_reader)
    for f in $(plots); do
      head -c 32768 "$f" | seed "$(basename "$f")"
    done
    ;;
  helpfile)
    # Two bytes of script length (little-endian), the script, then the
    # archive itself.
    tmp=$(mktemp -d)
    for f in $(plots | head -8); do
      cp "$f" "$tmp/"
    done
    (cd "$tmp" && zip -q -X -0 stored.zip $(ls | head -3) && zip -q -X -9 deflated.zip $(ls | grep -v '\.zip$'))
    for z in stored deflated; do
      { printf '\x09\x00\x00\x00\x10\x01\x00\x05\x02\xff\xff'; cat "$tmp/$z.zip"; } | seed "$z"
    done
    rm -rf "$tmp"
    ;;
esac
if [[ -d fuzz/corpus/$target ]]; then
  cp fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
fi

max_len=32768
[[ $target == author || $target == colors ]] && max_len=8192
[[ $target == helpfile ]] && max_len=65536
[[ $target == print || $target == screen8 ]] && max_len=16384

if [[ $target == print ]]; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/fuzz/print.lsan"
fi
# Every input of the screen target creates and destroys a plot window, and
# what the toolkit frees would fill the sanitizer's quarantine (and the
# memory limit) long before any use after free is likely to show.
if [[ $target == screen8 ]]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64"
fi

run() {
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -dict="$root/fuzz/hpgl.dict" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" "$work"
}
if [[ -n ${DISPLAY:-} && ( $target != screen8 || -n ${HPGL_TEST_DISPLAY8:-} ) ]]; then
  run "$@"
else
  export -f run
  export root build target seconds max_len artifacts work
  tests/with-xvfb.sh bash -c 'run "$@"' run "$@"
fi
