#!/bin/sh
# The program's layers, lowest first: an include may run down or across
# its own folder, never up. The programs' entries (run/main.cc and the
# *_main.cc files) sit above everything, but no entry reaches into run/
# (qdlbanr's run) from another folder; tests may include anything. No file
# of the program includes one that is not the program's (the tests'
# support is under tests/).
#   platform < console < text < cli < failure < host < log < banner, view < run
src=${1:-src}
rank() {
  case $1 in
    platform/*) echo 0 ;; console/*) echo 1 ;; text/*) echo 2 ;; cli/*) echo 3 ;;
    failure/*) echo 4 ;; host/*) echo 5 ;; log/*) echo 6 ;; banner/*) echo 7 ;;
    view/*) echo 7 ;; run/*) echo 8 ;; *) echo 9 ;;
  esac
}
status=0
cd "$src" || exit 2
for file in $(find . -name '*.cc' -o -name '*.h' | sed 's#^\./##' | sort); do
  entry=no
  case $file in
    *_test.cc) continue ;;
    run/main.cc|*_main.cc) entry=yes ;;
  esac
  own=$(rank "$file")
  own_dir=${file%%/*}
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    if [ ! -f "$included" ]; then
      echo "layers: $file includes $included, which is no file of the program" >&2
      status=1
      continue
    fi
    theirs=$(rank "$included")
    their_dir=${included%%/*}
    if [ $entry = yes ]; then
      if [ "$their_dir" = run ] && [ "$own_dir" != run ]; then
        echo "layers: $file includes $included, another program's run" >&2
        status=1
      fi
      continue
    fi
    if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq "$own" ] && [ "$their_dir" != "$own_dir" ]; }; then
      echo "layers: $file includes $included, which lies above it" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "layers: every include runs down"
exit $status
