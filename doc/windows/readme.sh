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
# Each table as columns of plain text that fit in 79 (an 80-column TYPE
# or MORE): a column is narrowed, its cells wrapped at blanks, until the
# table fits, each step where it costs the fewest lines; a column marked
# ---: is aligned right.
text=$(printf '%s\n' "$text" | awk -v limit=79 '
  BEGIN { rows = 0 }
  function flush(   c, r, total, widest, best, lines, l, k, cell, out, pad) {
    if (rows == 0) return
    for (;;) {
      total = 2 + 2 * (cols - 1)
      for (c = 1; c <= cols; c++) total += width[c]
      if (total <= limit) break
      # The column that a narrower width costs the fewest lines, the
      # widest of those.
      best = 0
      for (c = 1; c <= cols; c++) {
        if (width[c] <= word[c]) continue
        cost[c] = height(c, width[c] - 1) - height(c, width[c])
        if (best == 0 || cost[c] < cost[best] || (cost[c] == cost[best] && width[c] > width[best])) best = c
      }
      if (best == 0) break
      width[best]--
    }
    for (r = 0; r < rows; r++) {
      lines = 0
      for (c = 1; c <= cols; c++) {
        n[c] = wrap(cell_text[r, c], width[c], c)
        if (n[c] > lines) lines = n[c]
      }
      for (l = 1; l <= lines; l++) {
        out = " "
        for (c = 1; c <= cols; c++) {
          cell = l <= n[c] ? wrapped[c, l] : ""
          pad = ""
          for (k = length(cell); k < width[c]; k++) pad = pad " "
          out = out " " (right[c] ? pad cell : cell pad) (c < cols ? " " : "")
        }
        sub(/ +$/, "", out)
        print out
      }
      if (r == 0) {
        out = " "
        for (c = 1; c <= cols; c++) {
          cell = ""
          for (k = 0; k < width[c]; k++) cell = cell "-"
          out = out " " cell (c < cols ? " " : "")
        }
        print out
      }
    }
    rows = 0
  }
  # The lines of column c at width w, over all rows.
  function height(c, w,   r, sum) {
    sum = 0
    for (r = 0; r < rows; r++) sum += wrap(cell_text[r, c], w, c)
    return sum
  }
  # The cell text in lines of at most w, into wrapped[c, 1..]; their count.
  function wrap(text, w, c,   words, count, i, line, m) {
    count = split(text, words, / +/)
    m = 0
    line = ""
    for (i = 1; i <= count; i++) {
      if (words[i] == "") continue
      if (line != "" && length(line) + 1 + length(words[i]) > w) { wrapped[c, ++m] = line; line = "" }
      line = line == "" ? words[i] : line " " words[i]
    }
    if (line != "" || m == 0) wrapped[c, ++m] = line
    return m
  }
  /^\|/ {
    line = $0
    gsub(/\\\|/, "\001", line)
    sub(/^\| */, "", line); sub(/ *\| *$/, "", line)
    count = split(line, cells, / *\| */)
    if (line ~ /^:?-+:?( *\| *:?-+:?)*$/) {
      for (c = 1; c <= count; c++) right[c] = cells[c] ~ /-:$/
      next
    }
    if (rows == 0) {
      cols = count
      for (c = 1; c <= cols; c++) { width[c] = 0; word[c] = 1; right[c] = 0 }
    }
    for (c = 1; c <= cols; c++) {
      cell = cells[c]
      gsub(/\001/, "|", cell)
      cell_text[rows, c] = cell
      if (length(cell) > width[c]) width[c] = length(cell)
      count = split(cell, words, / +/)
      for (k = 1; k <= count; k++) if (length(words[k]) > word[c]) word[c] = length(words[k])
    }
    rows++
    next
  }
  { flush(); print }
  END { flush() }
')
if printf '%s\n' "$text" | LC_ALL=C grep -n '[^ -~]' >&2; then
  echo "readme: the lines above are not plain ASCII" >&2
  exit 1
fi
printf '%s\n' "$text" | sed 's/$/\r/'
