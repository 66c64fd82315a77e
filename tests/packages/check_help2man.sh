#!/usr/bin/env bash
# The programs' --version and --help as GNU asks for them, read by
# help2man, which makes a manual page of them (the CTest test
# package.help2man): its NAME line must name the program and its version
# alone (the version after the last space of --version's first line), and
# the help's last lines must give it a REPORTING BUGS section. Exit code
# 77: help2man is missing.
#
# usage: check_help2man.sh VERSION PROGRAM...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 VERSION PROGRAM..." >&2; exit 2; }
version=$1
shift
if ! command -v help2man > /dev/null 2>&1; then
  echo "skipped: help2man is missing (apt-get install help2man)"
  exit 77
fi
status=0
for program in "$@"; do
  name=$(basename "$program")
  page=$(help2man --no-info "$program")
  name_line=$(sed -n '/^\.SH NAME$/{n;p;}' <<< "$page")
  want="$name \\- manual page for $name $version"
  if [ "$name_line" != "$want" ]; then
    echo "check_help2man: $name's NAME line is '$name_line', not '$want'" >&2
    status=1
  fi
  grep -A1 '^\.SH "REPORTING BUGS"$' <<< "$page" | grep -q '^Report bugs to: <.*@.*>$' \
    || { echo "check_help2man: $name's help says nowhere where to report bugs" >&2; status=1; }
done
[ $status -eq 0 ] && echo "check_help2man: help2man names each program and its version, and where to report bugs"
exit $status
