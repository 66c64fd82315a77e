"""The run's figures against their schema and against the banners.

Run by check_stats.sh: the sample board is written, then run on (a run,
a preview, a run that fails on the way, a run without a board, nights
that keep, pass over or are killed), each with --stats; every document
must be valid under the schema, also with members added that a later
version may bring, and each area's figures must be those that its banner
shows. The check that the manuals print is run, as they print it, on
good and bad nights; the times are read under other zones and across a
change of summer time.
"""
import calendar
import copy
import fcntl
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import jsonschema

schema_path, qdlbanr, sample_board = sys.argv[1:4]
emulator = sys.argv[4:]
FIXED_TIME = "2011-03-05 07:08:09"
failures = []


def fail(text):
    failures.append(text)
    print("check_stats: " + text, file=sys.stderr)


def environment(env):
    full = {"PATH": "/usr/bin:/bin", "QDL_FIXED_TIME": FIXED_TIME, "TZ": "UTC0"}
    full.update(env)
    return {k: v for k, v in full.items() if v is not None}


def run(args, env, cwd):
    return subprocess.run(emulator + args, env=environment(env), cwd=cwd, capture_output=True, timeout=300)


with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def validate(document, what):
    for error in validator.iter_errors(document):
        fail(f"{what}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}")


def load(path, what):
    with open(path, "rb") as f:
        raw = f.read()
    document = json.loads(raw.decode("utf-8"))
    validate(document, what)
    # A consumer that validates survives what a later version adds.
    later = copy.deepcopy(document)
    later["added"] = 1
    for area in later["areas"]:
        area["added"] = {"x": 1}
        for part in ("online", "offline", "most_popular"):
            if area[part] is not None:
                area[part]["added"] = True
    later["banners"]["added"] = 0
    if later["failure"] is not None:
        later["failure"]["added"] = "x"
    validate(later, what + ", with members added")
    return document


# The check the manuals print, the same in each.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANUALS = ["doc/README.Debian", "man/qdlbanr.1", "man/qdlbanr-stats.5", "README.md"]


def manual_check(path):
    text = open(os.path.join(SOURCE, path), encoding="utf-8").read()
    if path.startswith("man/"):
        text = text.replace("\\-", "-").replace("\\e", "\\")
    found = re.findall(r"^ *(jq -e '[^']*' /var/lib/qdlbanr/stats\.json)", text, flags=re.M)
    if len(found) != 1:
        fail(f"{path} prints {len(found)} checks, not one")
        return None
    return found[0].strip()


checks = {path: manual_check(path) for path in MANUALS}
CHECK = checks["man/qdlbanr-stats.5"]
for path, line in checks.items():
    if line != CHECK:
        fail(f"{path} prints another check: {line!r}")


def night_is_good(document_path):
    """The manual's check on a document: True when it passes."""
    line = CHECK.replace("/var/lib/qdlbanr/stats.json", "'" + document_path + "'")
    return subprocess.run(["sh", "-c", line], capture_output=True, timeout=60).returncode == 0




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
    if document["started"] != "2011-03-05T07:08:09+00:00" or document["duration_seconds"] != 0:
        fail("the run's times are not the clock's")
    if document["started_unix"] != calendar.timegm((2011, 3, 5, 7, 8, 9)) or document["verdict"] != "good":
        fail(f"the run's Unix time or verdict: {document['started_unix']}, {document['verdict']}")
    # Yesterday's night (or one from 2011) is no news: the check wants one
    # of the last day.
    if night_is_good(night):
        fail("the manual's check passes a document from 2011")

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

    with open(headers, "r+b") as f:
        f.truncate(os.path.getsize(headers) - 3)

    # Tonight's real night, on the real clock: the check passes it; the
    # times carry their zone's offset, and the duration its fraction.
    for zone, offset in (("UTC0", 0), ("EST5", -5 * 60), ("IST-5:30", 5 * 60 + 30)):
        tonight = os.path.join(scratch, "tonight.json")
        before = int(time.time())
        r = run([qdlbanr, "--stats=" + tonight], dict(env, QDL_FIXED_TIME=None, TZ=zone), board)
        after = int(time.time())
        document = load(tonight, f"tonight under {zone}")
        sign = "-" if offset < 0 else "+"
        suffix = f"{sign}{abs(offset) // 60:02}:{abs(offset) % 60:02}"
        local = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(document["started_unix"] + offset * 60))
        if r.returncode != 0 or document["started"] != local + suffix:
            fail(f"tonight under {zone}: started {document['started']}, not {local + suffix}")
        if not before <= document["started_unix"] <= document["ended_unix"] <= after:
            fail(f"tonight under {zone}: Unix times {document['started_unix']}, {document['ended_unix']}")
        if not re.search(rb'"duration_seconds": [0-9]+\.[0-9]{3},', open(tonight, "rb").read()):
            fail(f"tonight under {zone}: the duration has no fraction")
        if not night_is_good(tonight):
            fail(f"the manual's check fails tonight's good night under {zone}")

    # Across the change to summer time (central Europe, 2027-03-28 02:00
    # local): the offset changes with the clock, and the Unix seconds tell
    # the order where the local times would not.
    summer = "CET-1CEST,M3.5.0,M10.5.0/3"
    for fixed, stamp, unix in (("2027-03-28 01:59:59", "2027-03-28T01:59:59+01:00", 1806195599),
                               ("2027-03-28 03:00:00", "2027-03-28T03:00:00+02:00", 1806195600),
                               ("2027-10-31 01:30:00", "2027-10-31T01:30:00+02:00", 1824939000),
                               ("2027-10-31 03:30:00", "2027-10-31T03:30:00+01:00", 1824949800)):
        at = os.path.join(scratch, "summer.json")
        r = run([qdlbanr, "--stats=" + at], dict(env, QDL_FIXED_TIME=fixed, TZ=summer), board)
        document = load(at, f"the run at {fixed}")
        if (document["started"], document["started_unix"], document["ended"]) != (stamp, unix, stamp):
            fail(f"the run at {fixed}: {document['started']} {document['started_unix']} {document['ended']}")

    # Bad nights, each one the check must fail; their counts are the
    # areas' outcomes.
    real = dict(env, QDL_FIXED_TIME=None)
    area_dir = os.path.join(board, "FILES", "AREA1")

    def bad_night(what, args, night_env, expect_code, outcomes, why):
        path = os.path.join(scratch, "bad.json")
        if os.path.exists(path):
            os.remove(path)
        r = run([qdlbanr, "--stats=" + path] + args, night_env, board)
        document = load(path, what)
        got = [(a["area"], a["outcome"]) for a in document["areas"]]
        counts = {k: sum(1 for a in document["areas"] if a["outcome"] == k) for k in document["banners"]}
        if r.returncode != expect_code or document["exit_code"] != expect_code:
            fail(f"{what}: exit code {r.returncode}, document {document['exit_code']}")
        if got != outcomes or counts != document["banners"]:
            fail(f"{what}: areas {got}, counts {document['banners']}")
        if document["verdict"] != "bad" or document["verdict_why"] != why:
            fail(f"{what}: verdict {document['verdict']} ({document['verdict_why']})")
        if night_is_good(path):
            fail(f"the manual's check passes {what}")
        return r

    os.mkdir(os.path.join(area_dir, "FL00002.ASC.new"))
    os.replace(os.path.join(area_dir, "FL00002.ASC"), os.path.join(scratch, "FL00002.ASC"))
    os.replace(os.path.join(area_dir, "FL00002.ASC.new"), os.path.join(area_dir, "FL00002.ASC"))
    bad_night("a night that keeps a banner", [], real, 0,
              [(1, "written"), (2, "kept"), (3, "written"), (4, "empty")], "1 kept")
    os.rmdir(os.path.join(area_dir, "FL00002.ASC"))
    os.replace(os.path.join(scratch, "FL00002.ASC"), os.path.join(area_dir, "FL00002.ASC"))

    # The file base on a drive that is not mapped (D:\\FILES\\, only C:
    # mapped): every area passed over, and the drive named on stderr.
    config = os.path.join(board, "QDL", "CONFIG.QDL")
    with open(config, "r+b") as f:
        f.seek(514)  # the file base's first byte, after its length
        f.write(b"D")
    r = bad_night("a night on an unmapped drive", [], real, 0,
                  [(1, "passed_over"), (2, "passed_over"), (3, "passed_over"), (4, "passed_over")],
                  "4 passed over")
    if b"QDL_DRIVE_D" not in r.stderr:
        fail(f"the night on an unmapped drive does not name the drive: {r.stderr!r}")
    with open(config, "r+b") as f:
        f.seek(514)
        f.write(b"C")

    with open(headers, "ab") as f:
        f.write(b"cut")
    bad_night("a night that fails", [], real, 100, [(1, "written"), (2, "failed")], "exit code 100, 1 failed")
    with open(headers, "r+b") as f:
        f.truncate(os.path.getsize(headers) - 3)

    # Killed by systemd's stop with areas 1 and 2 done and area 3 under
    # way: its console line waits for room in a pipe of one page that
    # holds no more than the lines before it. The document is finished as
    # far as the run got, with that ending.
    pipe_env = dict(env)
    whole = run([qdlbanr], pipe_env, board).stdout
    room = whole.index(b"Games and Amusements\n") + len(b"Games and Amusements\n")
    killed = os.path.join(scratch, "killed.json")
    with open(killed, "w", encoding="utf-8") as f:
        f.write('{"verdict": "good", "ended_unix": %d}' % int(time.time()))  # last night's
    reader, writer = os.pipe()
    fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
    os.write(writer, b"x" * (4096 - room))
    child = subprocess.Popen(emulator + [qdlbanr, "--stats=" + killed], env=environment(pipe_env), cwd=board,
                             stdout=writer, stderr=subprocess.DEVNULL)
    os.close(writer)
    # Area 2 done once the pipe is full; area 3's line waits for room.
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and child.poll() is None:
        waiting = struct.unpack("i", fcntl.ioctl(reader, termios.FIONREAD, b"\0\0\0\0"))[0]
        if waiting >= 4096:
            break
        time.sleep(0.05)
    time.sleep(0.2)
    child.send_signal(signal.SIGTERM)
    while os.read(reader, 65536):
        pass
    child.wait(timeout=60)
    os.close(reader)
    document = load(killed, "the killed night")
    if child.returncode != -signal.SIGTERM:
        fail(f"the killed night ended with {child.returncode}")
    if (document["exit_code"], document["signal"], document["verdict_why"]) != (143, "SIGTERM", "ended by SIGTERM"):
        fail(f"the killed night says {document['exit_code']}, {document['signal']}, {document['verdict_why']}")
    if [(a["area"], a["outcome"]) for a in document["areas"]] != [(1, "written"), (2, "written")]:
        fail(f"the killed night's areas: {[(a['area'], a['outcome']) for a in document['areas']]}")
    if document["failure"] != {"code": 143, "report": "ended by SIGTERM"} or document["banners"]["written"] != 2:
        fail(f"the killed night's failure: {document['failure']}, {document['banners']}")
    if night_is_good(killed):
        fail("the manual's check passes the killed night")
    if [n for n in os.listdir(scratch) if n.startswith(".killed.json")]:
        fail("the killed night left a hidden file")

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
