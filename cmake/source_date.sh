#!/bin/sh
# source_date.sh SOURCE_DIR COMMAND...: runs COMMAND with SOURCE_DATE_EPOCH
# set, the time that every timestamp of the packages is (the files of the
# .deb, the entries of the Windows zip, the Windows programs' headers), so
# that two builds of the same sources are the same bytes: the
# environment's where it is set, else the date of the last commit of a
# clone, else that of the latest entry of doc/changelog (a release's
# sources).
set -eu
source_dir=$1
shift
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e "$source_dir/.git" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2> /dev/null || true)
  fi
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' "$source_dir/doc/changelog" | head -n 1)" +%s)
  fi
  export SOURCE_DATE_EPOCH
fi
exec "$@"
