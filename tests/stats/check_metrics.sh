#!/bin/sh
# The run's metrics (qdlbanr --metrics) read as Prometheus reads them (the
# CTest test stats.metrics): runs on the sample board, each with --stats
# beside it, parsed with the Prometheus client's own parser of the text
# format and compared with the document of the same run. Exit code 77: no
# Python with prometheus_client, and the test is skipped.
#
# usage: check_metrics.sh QDLBANR SAMPLE_BOARD [EMULATOR...]
[ $# -ge 2 ] || { echo "usage: $0 QDLBANR SAMPLE_BOARD [EMULATOR...]" >&2; exit 2; }
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import prometheus_client.parser' 2>/dev/null; then
    exec "$python" "$(dirname "$0")/check_metrics.py" "$@"
  fi
done
echo "skipped: no Python with prometheus_client (apt-get install python3-prometheus-client)"
exit 77
