#!/bin/sh
# The Windows operator's README.TXT: the template with each line
# "@include NAME" replaced by the section of README.md between the lines
# "<!-- README.TXT begin NAME -->" and "<!-- README.TXT end NAME -->",
# made plain text (no Markdown marks), every line ending CR LF. Fails,
# writing nothing, when a section is missing or the text is not ASCII
# (cmd's TYPE and Notepad show ASCII alike).
#
# usage: readme.sh README.md TEMPLATE > README.TXT
set -eu
[ $# -eq 2 ] || { echo "usage: $0 README.md TEMPLATE" >&2; exit 2; }
assembled=$(awk '
  FNR == NR {
    if ($1 == "<!--" && $2 == "README.TXT" && $3 == "begin") { name = $4; inside = 1; found[name] = 1; next }
    if ($1 == "<!--" && $2 == "README.TXT" && $3 == "end") { inside = 0; next }
    if (inside) section[name] = section[name] $0 "\n"
    next
  }
  $1 == "@include" {
    if (!($2 in found)) { print "readme: " ARGV[1] " has no section " $2 > "/dev/stderr"; exit 1 }
    printf "%s", section[$2]
    next
  }
  { print }
' "$1" "$2")
text=$(printf '%s\n' "$assembled" | sed -e 's/`//g' \
  -e 's/\*\*\([^*]*\)\*\*/\1/g' \
  -e 's/\*\([A-Za-z][A-Za-z]*\)\*/\1/g' \
  -e 's/\[\([^]]*\)\](#[^)]*)/\1/g' \
  -e 's/\[\([^]]*\)\](\([^)]*\))/\1 (\2)/g' \
  -e 's/–/-/g' -e 's/—/--/g' -e "s/’/'/g")
if printf '%s\n' "$text" | LC_ALL=C grep -n '[^ -~]' >&2; then
  echo "readme: the lines above are not plain ASCII" >&2
  exit 1
fi
printf '%s\n' "$text" | sed 's/$/\r/'
