#!/usr/bin/env bash
# The bash completion of qdlbanr and qdlview (the CTest test
# package.completion): each script loads in a plain bash, registers its
# program, and completes the options, their values and files as an
# operator types them.
#
# usage: check_completion.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: check_completion.sh SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
# complete WORD...: what the program's completion offers for the last word.
complete_words() {
  local program=$1
  shift
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "_$program"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "check_completion: $* gives '$got', not '$want'" >&2
    status=1
  fi
}
for program in qdlbanr qdlview; do
  # shellcheck source=/dev/null
  source "$source_dir/doc/bash-completion/$program" || { echo "check_completion: $program does not load" >&2; exit 1; }
  complete -p "$program" | grep -q -- "-F _$program $program\$" \
    || { echo "check_completion: $program registers no completion" >&2; status=1; }
done

cd "$scratch" && touch tonight.html tonight.json banner.asc
expect '--preview= ' qdlbanr --pre
expect '--stats= ' qdlbanr --st
expect '-FROM ' qdlbanr -F
expect '--preview=tonight.html --preview=tonight.json ' qdlbanr --preview=to
expect 'tonight.html tonight.json ' qdlbanr --stats to
expect '--help --html ' qdlview --h
expect '--color --color= ' qdlview --col
expect '--color=always --color=auto ' qdlview --color=a
expect '1 2 3 4 ' qdlview --png x.png --scale ''
expect '8 9 ' qdlview --png x.png --cell ''
expect 'banner.asc ' qdlview --plain b
# After "--" no option is offered: every word is a file.
expect ' ' qdlview -- --pl
expect 'banner.asc ' qdlview -- b
[ $status -eq 0 ] && echo "check_completion: both scripts load and complete"
exit $status
