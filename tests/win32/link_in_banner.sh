#!/bin/sh
# A symbolic link in a banner's place, pointing at a file outside the
# board: the Windows build replaces the link by the new banner and leaves
# the file it pointed at as it was. Wine shows a POSIX link to a Windows
# program as the file it points at, not as a reparse point, so the link is
# made here, on the POSIX side; a move renames the entry itself.
#
# usage: link_in_banner.sh DEMO-DIR WINDOWS-BUILD-DIR WINE WINEPREFIX
# (DEMO-DIR: where make demo-windows wrote its boards, the Linux build's
# banners in DEMO-DIR/linux, the board to run on in DEMO-DIR/windows)
set -eu
[ $# -eq 4 ] || { echo "usage: $0 DEMO-DIR WINDOWS-BUILD-DIR WINE WINEPREFIX" >&2; exit 2; }
demo=$(cd "$1" && pwd)
win_build=$(cd "$2" && pwd)
wine=$3
prefix=$4
drive=$prefix/dosdevices/q:
trap 'rm -f "$drive"' EXIT
banner=FILES/AREA1/FL00001.ASC
outside=$demo/outside.txt
echo "not the board's" > "$outside"
rm -f "$demo/windows/$banner"
ln -s "$outside" "$demo/windows/$banner"
ln -sfn "$demo/windows" "$drive"
(cd "$demo/windows" && QDL='Q:\QDL' TASK=1 QDL_FIXED_TIME='2011-03-05 07:08:09' \
  WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" "$win_build/qdlbanr.exe" > "$demo/link.out")
fail() { echo "link_in_banner: $*" >&2; exit 1; }
[ "$(cat "$outside")" = "not the board's" ] || fail "the file the link pointed at was changed or removed"
[ ! -L "$demo/windows/$banner" ] || fail "the link is still in the banner's place"
cmp -s "$demo/linux/$banner" "$demo/windows/$banner" || fail "the banner in the link's place is not the new banner"
echo "link_in_banner: the link was replaced by the banner, the file it pointed at left alone"
