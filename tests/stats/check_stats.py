"""The run's figures against their schema and against the banners.

Run by check_stats.sh: the sample board is written, then run on (a run,
a preview, a run that fails on the way, a run without a board), each with
--stats; every document must be valid under the schema, and each area's
figures must be those that its banner shows.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

schema_path, qdlbanr, sample_board = sys.argv[1:4]
emulator = sys.argv[4:]
FIXED_TIME = "2011-03-05 07:08:09"
failures = []


def fail(text):
    failures.append(text)
    print("check_stats: " + text, file=sys.stderr)


def run(args, env, cwd):
    full = {"PATH": "/usr/bin:/bin", "QDL_FIXED_TIME": FIXED_TIME}
    full.update(env)
    return subprocess.run(emulator + args, env=full, cwd=cwd, capture_output=True, timeout=300)


with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def load(path, what):
    with open(path, "rb") as f:
        raw = f.read()
    document = json.loads(raw.decode("utf-8"))
    for error in validator.iter_errors(document):
        fail(f"{what}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}")
    return document


def shown(banner):
    """A banner's text as the board shows it: the colour codes taken out."""
    return re.sub(rb"\x0b.{3}", b"", banner, flags=re.S).decode("cp437")


def check_banner(area, what):
    text = shown(open(area["banner_file"], "rb").read()) if os.path.exists(area["banner_file"]) else ""
    outcome = area["outcome"]
    where = f"{what}: area {area['area']}"
    if outcome == "empty":
        if text != "":
            fail(f"{where}: empty, but its banner holds {len(text)} characters")
        return
    if outcome != "written":
        return
    flat = " ".join(text.split())
    # The name as the area holds it, its blanks around it included.
    if not re.search(rf"Area {area['area']}- *{re.escape(area['name'])} ", flat):
        fail(f"{where}: its banner's title does not name {area['name']!r}")
    expected = [
        f"Total Downloads : {area['downloads']}",
        f"Area Size : {area['online']['bytes'] // 1024}K in {area['online']['files']} file(s)",
        f"Offline : {area['offline']['bytes'] // 1024}K in {area['offline']['files']} file(s)",
    ]
    top = area["most_popular"]
    if top is not None:
        expected.append(f"Most popular file in area: {top['file']} [{top['downloads']}]")
        expected.append(f"Thanks to {top['uploader']} for uploading this file")
    elif "Most popular" in flat:
        fail(f"{where}: no most popular file, but its banner names one")
    for piece in expected:
        if " ".join(piece.split()) not in flat:
            fail(f"{where}: its banner does not say {piece!r}")


scratch = tempfile.mkdtemp(prefix="qdl-stats-")
try:
    board = os.path.join(scratch, "board")
    made = run([sample_board, board], {}, scratch)
    if made.returncode != 0:
        sys.exit("check_stats: the sample board was not written: " + made.stderr.decode())
    env = {"QDL_DRIVE_C": board, "QDL": "C:\\QDL"}

    # The night's run: every area's figures are its banner's.
    night = os.path.join(scratch, "night.json")
    r = run([qdlbanr, "--stats=" + night], env, board)
    if r.returncode != 0:
        fail(f"the run ended with {r.returncode}: {r.stderr.decode()}")
    document = load(night, "the run")
    areas = document["areas"]
    if [a["area"] for a in areas] != [1, 2, 3, 4]:
        fail(f"the run's areas are {[a['area'] for a in areas]}")
    for area in areas:
        check_banner(area, "the run")
    counts = {k: sum(1 for a in areas if a["outcome"] == k) for k in document["banners"]}
    if counts != document["banners"] or document["exit_code"] != 0 or document["failure"] is not None:
        fail(f"the run's counts {document['banners']} are not its areas' {counts}")
    if document["board"] != "The Lighthouse BBS" or document["node"] != 1 or document["preview"]:
        fail("the run names another board, node or kind")
    if document["started"] != "2011-03-05T07:08:09" or document["duration_seconds"] != 0:
        fail("the run's times are not the clock's")

    # A preview beside it: the same figures, and the board as it was.
    preview = os.path.join(scratch, "preview.json")
    r = run([qdlbanr, "--preview=" + os.path.join(scratch, "page.html"), "--stats", preview], env, board)
    seen = load(preview, "the preview")
    if not seen["preview"] or r.returncode != 0:
        fail("the preview's document does not say it is one")
    strip = lambda doc: [dict(a) for a in doc["areas"]]
    if strip(seen) != strip(document):
        fail("the preview's areas differ from the run's")

    # A run that fails on the way: its document as far as it got.
    headers = os.path.join(board, "FILES", "AREA1", "FLH00002.BBS")
    with open(headers, "ab") as f:
        f.write(b"cut")
    failed = os.path.join(scratch, "failed.json")
    r = run([qdlbanr, "--stats=" + failed], env, board)
    document = load(failed, "the failed run")
    if r.returncode != 100 or document["exit_code"] != 100:
        fail(f"the run cut short ended with {r.returncode}, its document says {document['exit_code']}")
    if [(a["area"], a["outcome"]) for a in document["areas"]] != [(1, "written"), (2, "failed")]:
        fail(f"the failed run's areas: {[(a['area'], a['outcome']) for a in document['areas']]}")
    if document["banners"]["failed"] != 1 or "error 100" not in (document["failure"]["report"] or ""):
        fail(f"the failed run's failure: {document['failure']}")

    # No board at all: the document says so, with exit code 1.
    empty = os.path.join(scratch, "empty")
    os.mkdir(empty)
    nothing = os.path.join(scratch, "nothing.json")
    r = run([qdlbanr, "--stats=" + nothing], {}, empty)
    document = load(nothing, "the run without a board")
    if document["exit_code"] != 1 or document["board"] is not None or document["areas"]:
        fail("the run without a board does not say so")
    if "CONFIG.QDL not found" not in document["failure"]["report"]:
        fail(f"the run without a board reports {document['failure']}")
    if os.listdir(empty):
        fail("the run without a board left files in its directory")
finally:
    shutil.rmtree(scratch)

if failures:
    sys.exit(1)
print("check_stats: every document is valid and says what the banners say")
