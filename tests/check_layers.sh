#!/bin/sh
# The program's layers, lowest first: an include may run down or across
# its own folder, never up. The programs' entries (run/main.cc and the
# *_main.cc files) sit above everything; tests may include anything.
#   platform < text < host < log < banner, view < run
src=${1:-src}
rank() {
  case $1 in
    platform/*) echo 0 ;; text/*) echo 1 ;; host/*) echo 2 ;; log/*) echo 3 ;;
    banner/*) echo 4 ;; view/*) echo 4 ;; run/*) echo 5 ;; *) echo 9 ;;
  esac
}
status=0
cd "$src" || exit 2
for file in $(find . -name '*.cc' -o -name '*.h' | sed 's#^\./##' | sort); do
  case $file in
    *_test.cc|run/main.cc|*_main.cc) continue ;;
  esac
  own=$(rank "$file")
  own_dir=${file%%/*}
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    [ -f "$included" ] || continue
    theirs=$(rank "$included")
    their_dir=${included%%/*}
    if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq "$own" ] && [ "$their_dir" != "$own_dir" ]; }; then
      echo "layers: $file includes $included, which lies above it" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "layers: every include runs down"
exit $status
