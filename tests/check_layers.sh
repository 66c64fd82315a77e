#!/bin/sh
# The program's rooms and the neighbours each may draw on. A file of a room
# includes its own room's files and those of the neighbours the table
# below gives it, nothing else; the table itself runs one way (no room
# reaches itself through its neighbours). The programs' entries (run/main.cc
# and the *_main.cc files) take from every room, but no entry reaches into
# run/ (qdlbanr's run) from another folder; tests may include anything. No
# file of the program includes one that is not the program's (the tests'
# support is under tests/). Two rules more: text asks the OS nothing (no
# Os()), and host draws nothing on the console (of console/ it takes the
# code page only).
src=${1:-src}

# What each room may include besides itself.
neighbours() {
  case $1 in
    platform) echo "" ;;
    console) echo "platform" ;;
    text) echo "platform console" ;;
    cli) echo "platform text" ;;
    failure) echo "platform console text" ;;
    host) echo "platform console text cli failure" ;;  # console: the code page
    log) echo "platform text failure host" ;;
    banner) echo "platform console text failure host log" ;;
    view) echo "platform console host" ;;
    run) echo "platform console text cli failure host log banner view" ;;
    *) echo "?" ;;
  esac
}
rooms="platform console text cli failure host log banner view run"

status=0

# The table runs one way: rooms are taken off while each one's neighbours
# are all taken off already; whatever stays is in a circle.
left=$rooms
while [ -n "$left" ]; do
  next=
  taken=no
  for room in $left; do
    blocked=no
    for n in $(neighbours "$room"); do
      case " $left " in *" $n "*) blocked=yes ;; esac
    done
    if [ $blocked = no ]; then taken=yes; else next="$next $room"; fi
  done
  if [ $taken = no ]; then
    echo "layers: the rooms$next draw on each other in a circle" >&2
    status=1
    break
  fi
  left=${next# }
done

cd "$src" || exit 2
for file in $(find . -name '*.cc' -o -name '*.h' | sed 's#^\./##' | sort); do
  entry=no
  case $file in
    *_test.cc) continue ;;
    run/main.cc|*_main.cc) entry=yes ;;
  esac
  own_dir=${file%%/*}
  allowed=$(neighbours "$own_dir")
  if [ "$allowed" = "?" ]; then
    echo "layers: $file is in $own_dir/, a room the table does not name" >&2
    status=1
    continue
  fi
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    if [ ! -f "$included" ]; then
      echo "layers: $file includes $included, which is no file of the program" >&2
      status=1
      continue
    fi
    their_dir=${included%%/*}
    if [ $entry = yes ]; then
      if [ "$their_dir" = run ] && [ "$own_dir" != run ]; then
        echo "layers: $file includes $included, another program's run" >&2
        status=1
      fi
      continue
    fi
    [ "$their_dir" = "$own_dir" ] && continue
    case " $allowed " in
      *" $their_dir "*) ;;
      *)
        echo "layers: $file includes $included, and $own_dir/ may draw only on: ${allowed:-nothing}" >&2
        status=1
        continue
        ;;
    esac
    if [ "$own_dir" = host ] && [ "$their_dir" = console ]; then
      case $file:$included in
        *:console/cp437.h) ;;
        *)
          echo "layers: $file includes $included, but host draws nothing on the console" >&2
          status=1
          ;;
      esac
    fi
  done
  if [ "$own_dir" = text ] && grep -n 'Os()' "$file" >/dev/null; then
    echo "layers: $file asks the OS (Os()), which text never does" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "layers: every include stays among its room's neighbours"
exit $status
