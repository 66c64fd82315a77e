"""The run's metrics against the document of the same run.

Run by check_metrics.sh: the sample board is written and run on (a good
night, a night that fails on the way, one whose metrics cannot be
written), each with --stats and --metrics; every metrics file must parse
with prometheus_client's parser of the text format that node exporter's
textfile collector reads, and say what the document says.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from prometheus_client.parser import text_string_to_metric_families

qdlbanr, sample_board = sys.argv[1:3]
emulator = sys.argv[3:]
failures = []


def fail(text):
    failures.append(text)
    print("check_metrics: " + text, file=sys.stderr)


def run(args, env, cwd):
    full = {"PATH": "/usr/bin:/bin", "TZ": "UTC0"}
    full.update(env)
    return subprocess.run(emulator + args, env=full, cwd=cwd, capture_output=True, timeout=300)


def samples(path, what):
    """{(name, labels without the node): value}, and the nodes seen."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found, nodes = {}, set()
    try:
        for family in text_string_to_metric_families(text):
            if family.type != "gauge" or not family.documentation:
                fail(f"{what}: {family.name} is a {family.type} without help")
            for sample in family.samples:
                labels = dict(sample.labels)
                nodes.add(labels.pop("node", None))
                found[(sample.name, tuple(sorted(labels.items())))] = sample.value
    except ValueError as error:
        fail(f"{what}: not the text format: {error}")
    return found, nodes


def compare(document, metrics, nodes, what):
    areas = document["areas"]
    total = lambda state, key: sum(a[state][key] for a in areas if a[state] is not None)
    expected = {
        ("qdlbanr_last_run_timestamp_seconds", ()): document["ended_unix"],
        ("qdlbanr_last_run_exit_code", ()): document["exit_code"],
        ("qdlbanr_last_run_duration_seconds", ()): document["duration_seconds"],
        ("qdlbanr_last_run_good", ()): 1 if document["verdict"] == "good" else 0,
        ("qdlbanr_last_run_preview", ()): 1 if document["preview"] else 0,
        ("qdlbanr_last_run_areas", ()): len(areas),
        ("qdlbanr_last_run_files", (("state", "online"),)): total("online", "files"),
        ("qdlbanr_last_run_files", (("state", "offline"),)): total("offline", "files"),
        ("qdlbanr_last_run_bytes", (("state", "online"),)): total("online", "bytes"),
        ("qdlbanr_last_run_bytes", (("state", "offline"),)): total("offline", "bytes"),
        ("qdlbanr_last_run_downloads", ()): sum(a["downloads"] or 0 for a in areas),
    }
    for outcome, count in document["banners"].items():
        expected[("qdlbanr_last_run_banners", (("outcome", outcome),))] = count
    if metrics != expected:
        for key in sorted(set(metrics) | set(expected)):
            if metrics.get(key) != expected.get(key):
                fail(f"{what}: {key}: metrics {metrics.get(key)}, document {expected.get(key)}")
    node = str(document["node"]) if document["node"] is not None else ""
    if nodes != {node}:
        fail(f"{what}: the samples' nodes are {nodes}, not {node!r}")


scratch = tempfile.mkdtemp(prefix="qdl-metrics-")
try:
    board = os.path.join(scratch, "board")
    made = run([sample_board, board], {}, scratch)
    if made.returncode != 0:
        sys.exit("check_metrics: the sample board was not written: " + made.stderr.decode())
    env = {"QDL_DRIVE_C": board, "QDL": "C:\\QDL", "TASK": "2"}
    stats = os.path.join(scratch, "stats.json")
    prom = os.path.join(scratch, "qdlbanr.prom")

    r = run([qdlbanr, "--stats=" + stats, "--metrics", prom], env, board)
    if r.returncode != 0:
        fail(f"the night ended with {r.returncode}: {r.stderr.decode()}")
    document = json.load(open(stats, encoding="utf-8"))
    metrics, nodes = samples(prom, "the night")
    compare(document, metrics, nodes, "the night")
    if metrics.get(("qdlbanr_last_run_files", (("state", "online"),))) != 3:
        fail("the night's metrics do not count the sample board's 3 files online")
    if [n for n in os.listdir(scratch) if n.startswith(".")]:
        fail(f"the night left hidden files: {os.listdir(scratch)}")

    # A night that fails on the way: its metrics say so, as its document.
    headers = os.path.join(board, "FILES", "AREA1", "FLH00002.BBS")
    with open(headers, "ab") as f:
        f.write(b"cut")
    r = run([qdlbanr, "--stats=" + stats, "--metrics=" + prom], env, board)
    document = json.load(open(stats, encoding="utf-8"))
    metrics, nodes = samples(prom, "the failed night")
    compare(document, metrics, nodes, "the failed night")
    if r.returncode != 100 or metrics.get(("qdlbanr_last_run_good", ())) != 0:
        fail(f"the failed night ended with {r.returncode}, good {metrics.get(('qdlbanr_last_run_good', ()))}")
    with open(headers, "r+b") as f:
        f.truncate(os.path.getsize(headers) - 3)

    # Metrics that cannot be written: the banners and the document are
    # done, and the exit code says that only the metrics are missing.
    r = run([qdlbanr, "--stats=" + stats, "--metrics=" + os.path.join(scratch, "none", "q.prom")], env, board)
    document = json.load(open(stats, encoding="utf-8"))
    if r.returncode != 73 or document["exit_code"] != 0 or document["banners"]["written"] != 3:
        fail(f"metrics that cannot be written: exit {r.returncode}, document {document['exit_code']}")
    if b"error 3 (path not found)" not in r.stderr:
        fail(f"metrics that cannot be written are not named: {r.stderr!r}")
finally:
    shutil.rmtree(scratch)

if failures:
    sys.exit(1)
print("check_metrics: every metrics file parses and says what the document says")
