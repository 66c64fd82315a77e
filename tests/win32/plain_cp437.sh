#!/bin/sh
# The Linux build's plain lines (UTF-8, LF; a control byte of a board's
# name shown as its code-page-437 glyph) as the Windows build writes them
# into a pipe or a file: code page 437 with CR LF, each control byte as
# the stand-in 0xA8 (an inverted question mark), since in those bytes a
# control byte's glyph is the byte itself. NUL's glyph is a blank in both.
#
# usage: plain_cp437.sh FILE
set -eu
[ $# -eq 1 ] || { echo "usage: $0 FILE" >&2; exit 2; }
# The glyphs of 0x01 to 0x1F and of 0x7F.
LC_ALL=C.UTF-8 sed 's/[☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂]/¿/g' "$1" | iconv -f UTF-8 -t CP437 | sed 's/$/\r/'
