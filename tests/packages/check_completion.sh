#!/usr/bin/env bash
# The bash completion of qdlbanr and qdlview as an operator meets it (the
# CTest test package.completion): an interactive bash in a tmux of its
# own, with bash-completion loaded as a login shell loads it and the
# scripts found where the package puts them (loaded on the first Tab, by
# bash-completion itself); each line of the table below is typed, Tab
# pressed, and the line read back from the screen. Then shellcheck over
# the scripts. Exit code 77: bash-completion or tmux is missing.
#
# usage: check_completion.sh SOURCE_DIR
set -uo pipefail
source_dir=$(cd "${1:?usage: check_completion.sh SOURCE_DIR}" && pwd)
loader=/usr/share/bash-completion/bash_completion
if [ ! -f "$loader" ]; then
  echo "skipped: bash-completion is missing (apt-get install bash-completion)"
  exit 77
fi
if ! command -v tmux > /dev/null 2>&1; then
  echo "skipped: tmux is missing (apt-get install tmux)"
  exit 77
fi

scratch=$(mktemp -d)
socket=qdl-completion-$$
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2> /dev/null; rm -rf "$scratch"' EXIT
status=0
fail() { echo "check_completion: $*" >&2; status=1; }

# Where the package installs them: a data directory's
# bash-completion/completions/.
mkdir -p "$scratch/share/bash-completion/completions" "$scratch/work/nights"
for program in qdlbanr qdlview; do
  ln -s "$source_dir/doc/bash-completion/$program" "$scratch/share/bash-completion/completions/$program"
done
# Names with spaces, a directory, and files whose names look like options
# (after "--" a file like any other; "-x", which the key "-?" would match
# as a pattern, never offered for it).
(cd "$scratch/work" && touch 'my banners.html' 'zebra stats.json' 'album one.asc' nights/tonight.html \
   -- --plain.asc -x)
prompt='qdl$ '
cat > "$scratch/rc" << EOF
PS1='$prompt'
. $loader
EOF

tmux_ new-session -d -s completion -x 200 -y 30 -c "$scratch/work" \
  env -i HOME="$scratch/work" PATH="$PATH" TERM=screen LANG=C.UTF-8 INPUTRC=/dev/null \
  XDG_DATA_DIRS="$scratch/share" bash --noprofile --rcfile "$scratch/rc" -i

# The line being edited: the last one on the screen that begins with the
# prompt.
current_line() { tmux_ capture-pane -p -t completion | grep -F "${prompt% }" | tail -n 1; }
# wait_for LINE: polls the screen until the line being edited is LINE
# (trailing spaces aside), for at most 5 s; 1 if it never is.
wait_for() {
  local want=$1 tries
  for ((tries = 0; tries < 100; tries++)); do
    [ "$(current_line)" = "$want" ] && return 0
    sleep 0.05
  done
  return 1
}
wait_for "${prompt% }" || { fail "bash shows no prompt: $(tmux_ capture-pane -p -t completion)"; exit 1; }

# Typed | the line after Tab, with "@" typed after it to show where the
# cursor is and whether a space follows the completion.
while IFS='|' read -r typed want; do
  [ -n "$typed" ] || continue
  tmux_ send-keys -t completion -l "$typed"
  tmux_ send-keys -t completion Tab
  tmux_ send-keys -t completion -l @
  if ! wait_for "$prompt$want"; then
    fail "'$typed' and Tab give '$(current_line)', not '$prompt$want'"
  fi
  tmux_ send-keys -t completion C-e C-u
  wait_for "${prompt% }" || { fail "the line of '$typed' was not cleared"; exit 1; }
done << 'EOF'
qdlbanr --pre|qdlbanr --preview=@
qdlbanr --st|qdlbanr --stats=@
qdlbanr --me|qdlbanr --metrics=@
qdlbanr --metrics ze|qdlbanr --metrics zebra\ stats.json @
qdlbanr -F|qdlbanr -FROM@
qdlbanr --he|qdlbanr --help @
qdlbanr --preview=my|qdlbanr --preview=my\ banners.html @
qdlbanr --preview my|qdlbanr --preview my\ banners.html @
qdlbanr --stats=ze|qdlbanr --stats=zebra\ stats.json @
qdlbanr --stats ze|qdlbanr --stats zebra\ stats.json @
qdlbanr --preview=ni|qdlbanr --preview=nights/@
qdlbanr --stats ni|qdlbanr --stats nights/@
qdlbanr --preview=nights/to|qdlbanr --preview=nights/tonight.html @
qdlbanr --help=|qdlbanr --help=@
qdlbanr -?|qdlbanr -? @
qdlview --col|qdlview --color@
qdlview --color=al|qdlview --color=always @
qdlview --color=n|qdlview --color=never @
qdlview --color al|qdlview --color album\ one.asc @
qdlview --png=my|qdlview --png=my\ banners.html @
qdlview --png my|qdlview --png my\ banners.html @
qdlview --png x.png --scale=|qdlview --png x.png --scale=@
qdlview --png x.png --cell 9|qdlview --png x.png --cell 9 @
qdlview --png x.png --cell=8|qdlview --png x.png --cell=8 @
qdlview --pl|qdlview --plain @
qdlview al|qdlview album\ one.asc @
qdlview ni|qdlview nights/@
qdlview nights/|qdlview nights/tonight.html @
qdlview -- --pl|qdlview -- --plain.asc @
EOF

# The scripts as shellcheck reads them (bash, the completion's functions
# taken from bash-completion).
if command -v shellcheck > /dev/null 2>&1; then
  shellcheck "$source_dir"/doc/bash-completion/qdlbanr "$source_dir"/doc/bash-completion/qdlview \
    || fail "shellcheck finds fault with the scripts"
else
  echo "check_completion: shellcheck is missing (apt-get install shellcheck); the scripts were not checked"
fi
[ $status -eq 0 ] && echo "check_completion: both programs complete in bash as typed"
exit $status
