#!/bin/sh
# The screen of the Linux build on a terminal against the screen of the
# Windows build on wine's console, which it draws through the console API
# (headless wine has no console to show that), each in a tmux window of
# 100 by 32 on a tmux server of this script's own:
#   - qdlbanr on the demo board with its area list seven times over, so
#     that the run's lines scroll through the window;
#   - qdlview on the banner of area 1, and on four banners, more rows than
#     the window has: those that scrolled out of it are in its history;
# and in a window of 70 by 20, smaller than the screen, which neither
# build makes larger: both get plain lines (qdlview's Linux build with
# --plain), the first of them in the window's history.
# Once both runs of a pair have ended with status 0 the two windows must
# hold the same text in the same colours, and from the third pair on so
# must their histories (the window of qdlbanr's screen scrolls into the
# terminal's history on Linux, within the screen on Windows: not
# compared). Light grey on black is the terminal's default colours in one
# and explicit in the other: those are not compared. Nor is standard
# error: on Linux it names the files on this machine of the reports that
# name the board's (once the screen is given back), which Windows has no
# need of.
#
# usage: compare_screens.sh BUILD-DIR WINDOWS-BUILD-DIR WINE WINEPREFIX
set -eu
[ $# -eq 4 ] || { echo "usage: $0 BUILD-DIR WINDOWS-BUILD-DIR WINE WINEPREFIX" >&2; exit 2; }
command -v tmux >/dev/null 2>&1 || { echo "compare_screens: needs tmux (apt-get install tmux)" >&2; exit 1; }
build=$(cd "$1" && pwd)
win_build=$(cd "$2" && pwd)
wine=$3
prefix=$4
socket=qdl-screens-$$
work=$win_build/demo/screens
drive=$prefix/dosdevices/q:
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -f "$drive"' EXIT

rm -rf "$work"
for os in linux windows; do
  "$build/qdlbanr-sample-board" "$work/$os" Q > /dev/null
  for list in FILES.QDL FILEPATH.QDL; do
    records=$work/$os/QDL/$list
    cp "$records" "$work/$list"
    for _ in 1 2 3 4 5 6; do cat "$work/$list" >> "$records"; done
  done
done
ln -sfn "$work/windows" "$drive"
wine_run="WINEDEBUG=-all WINEPREFIX='$prefix' '$wine'"

# compare NAME LINUX-COMMAND WINDOWS-COMMAND [COLUMNS ROWS]; with history
# set, the windows' histories too
history=
compare() {
  printf '%s\n' "$2" > "$work/$1-linux.sh"
  printf '%s\n' "$3" > "$work/$1-windows.sh"
  for os in linux windows; do
    tmux -L "$socket" new-session -d -x "${4:-100}" -y "${5:-32}" -s "$1-$os" \
      "sh '$work/$1-$os.sh'; echo \"run ended \$?\"; sleep 600"
  done
  for os in linux windows; do
    waited=0
    until tmux -L "$socket" capture-pane -p -t "$1-$os" | grep -q '^run ended'; do
      waited=$((waited + 1))
      [ $waited -le 240 ] || { echo "compare_screens: $1 on $os did not end" >&2; exit 1; }
      sleep 0.5
    done
    if ! tmux -L "$socket" capture-pane -p -t "$1-$os" | grep -q '^run ended 0$'; then
      echo "compare_screens: $1 on $os failed:" >&2
      tmux -L "$socket" capture-pane -p -t "$1-$os" >&2
      exit 1
    fi
    tmux -L "$socket" capture-pane -e -p ${history:+-S -} -t "$1-$os" | sed 's/\x1b\[\(37\|40\|39\|49\)m//g' \
      > "$work/$1-$os.screen"
  done
  if ! cmp -s "$work/$1-linux.screen" "$work/$1-windows.screen"; then
    echo "compare_screens: the screens of $1 differ (< Linux, > Windows):" >&2
    diff "$work/$1-linux.screen" "$work/$1-windows.screen" | cat -v >&2
    exit 1
  fi
  echo "compare_screens: $1 shows the same screen on a terminal and on wine's console"
}

settings="QDL='Q:\\QDL' TASK=1 QDL_FIXED_TIME='2011-03-05 07:08:09'"
compare qdlbanr \
  "cd '$work/linux' && QDL_DRIVE_Q='$work/linux' $settings '$build/qdlbanr' 2> '$work/linux.err'" \
  "cd '$work/windows' && $settings $wine_run '$win_build/qdlbanr.exe' 2> '$work/windows.err'"
compare qdlview \
  "'$build/qdlview' '$work/linux/FILES/AREA1/FL00001.ASC'" \
  "$wine_run '$win_build/qdlview.exe' 'Q:\\FILES\\AREA1\\FL00001.ASC'"
banners=
win_banners=
for n in 1 2 3 1; do
  banners="$banners '$work/linux/FILES/AREA1/FL0000$n.ASC'"
  win_banners="$win_banners 'Q:\\FILES\\AREA1\\FL0000$n.ASC'"
done
history=yes
compare qdlview-history "'$build/qdlview'$banners" "$wine_run '$win_build/qdlview.exe'$win_banners"
compare qdlbanr-small \
  "cd '$work/linux' && QDL_DRIVE_Q='$work/linux' $settings '$build/qdlbanr' 2> '$work/linux.err'" \
  "cd '$work/windows' && $settings $wine_run '$win_build/qdlbanr.exe' 2> '$work/windows.err'" 70 20
compare qdlview-small "'$build/qdlview' --plain$banners" "$wine_run '$win_build/qdlview.exe'$win_banners" 70 20
