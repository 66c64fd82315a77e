#!/bin/sh
# The run's figures (qdlbanr --stats) checked as a monitoring system reads
# them (the CTest test stats.document): documents of real runs on the
# sample board validated against doc/qdlbanr-stats.schema.json with
# python3-jsonschema, and their figures against the banners of the same
# run, and the check that the manuals print run on good and bad nights
# with jq. Exit code 77: no Python with jsonschema, or no jq, and the test
# is skipped.
#
# usage: check_stats.sh SCHEMA QDLBANR SAMPLE_BOARD [EMULATOR...]
[ $# -ge 3 ] || { echo "usage: $0 SCHEMA QDLBANR SAMPLE_BOARD [EMULATOR...]" >&2; exit 2; }
command -v jq > /dev/null || { echo "skipped: no jq (apt-get install jq)"; exit 77; }
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import jsonschema' 2>/dev/null; then
    exec "$python" "$(dirname "$0")/check_stats.py" "$@"
  fi
done
echo "skipped: no Python with jsonschema (apt-get install python3-jsonschema)"
exit 77
