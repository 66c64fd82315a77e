#!/usr/bin/env python3
"""The pages as a screen reader gets them (the CTest test pages.accessibility).

qdlbanr's preview of the sample board and qdlview's page of its banners
(and of a file that blinks) are opened in headless Chromium, driven over
its DevTools protocol on a pipe (--remote-debugging-pipe: no port, no
module beyond Python's own), and read back as Chromium's accessibility
tree gives them to a screen reader: each banner must be one image named by
what it says (its area, its name, its figures), no glyph of the drawing
may reach the tree, and a page with blinking text must have a checkbox
"Stop the blinking" that stops it. Exit code 77: no Chromium.

usage: accessibility.py QDLBANR QDLVIEW SAMPLE_BOARD
"""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# What a screen reader would read aloud glyph by glyph: the box drawing,
# the blocks and shades, the square bullet.
DRAWING = set(chr(c) for c in range(0x2500, 0x25A1))


def find_chromium():
    chosen = os.environ.get("QDL_CHROMIUM")
    if chosen:
        return chosen
    for name in ("/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"):
        if os.access(name, os.X_OK):
            return name
    return None


class Browser:
    """Headless Chromium, its protocol's messages on fds 3 and 4."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def arrange():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--remote-debugging-pipe",
                "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.process = subprocess.Popen(args + ["about:blank"], preexec_fn=arrange, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=profile))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise EOFError("Chromium ended")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, session, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    del self.events[i]
                    return event
            self.events.append(self._message(deadline))

    def open(self, url):
        """A new tab at url, loaded; its session."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=session)
        self.call("Page.navigate", {"url": url}, session=session)
        self.wait_for("Page.loadEventFired", session)
        return session

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (TimeoutError, EOFError, RuntimeError, BrokenPipeError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def tree(browser, session):
    """The page's accessibility tree: the nodes a screen reader is given."""
    browser.call("Accessibility.enable", session=session)
    nodes = browser.call("Accessibility.getFullAXTree", session=session)["nodes"]
    return [n for n in nodes if not n.get("ignored")]


def role(node):
    return node.get("role", {}).get("value", "")


def name(node):
    return node.get("name", {}).get("value", "")


def evaluate(browser, session, expression):
    result = browser.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session=session)
    return result["result"].get("value")


def check_page(browser, url, banners, problems, blinks):
    """The page's banners are images named by what they say, and nothing of
    the drawing is in the tree; banners: the words each image's name must
    have, in page order."""
    session = browser.open(url)
    nodes = tree(browser, session)
    images = [name(n) for n in nodes if role(n) in ("image", "img")]
    if len(images) != len(banners):
        problems.append(f"{url}: {len(images)} images in the tree, not {len(banners)}: {images}")
    for label, words in zip(images, banners):
        missing = [w for w in words if w not in label]
        if missing:
            problems.append(f"{url}: the image '{label}' does not say {missing}")
    for node in nodes:
        drawn = DRAWING.intersection(name(node))
        if drawn:
            problems.append(f"{url}: a {role(node)} of the tree reads out the drawing: '{name(node)[:60]}'")
            break
    control = [n for n in nodes if role(n) == "checkbox" and name(n) == "Stop the blinking"]
    if blinks:
        if len(control) != 1:
            problems.append(f"{url}: no checkbox 'Stop the blinking' in the tree")
        else:
            before = evaluate(browser, session, "getComputedStyle(document.querySelector('.k')).animationName")
            evaluate(browser, session, "document.getElementById('still').click()")
            after = evaluate(browser, session, "getComputedStyle(document.querySelector('.k')).animationName")
            if before == "none" or after != "none":
                problems.append(f"{url}: the checkbox does not stop the blinking ({before}, then {after})")
    elif control:
        problems.append(f"{url}: a page where nothing blinks offers to stop the blinking")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    qdlbanr, qdlview, sample_board = sys.argv[1:]
    chromium = find_chromium()
    if not chromium:
        print("skipped: no chromium on this machine (apt-get install chromium, or set QDL_CHROMIUM)")
        return SKIP
    scratch = tempfile.mkdtemp(prefix="qdl-a11y-")
    browser = None
    try:
        board = os.path.join(scratch, "board")
        subprocess.run([sample_board, board], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, QDL_DRIVE_C=board, QDL="C:\\QDL", TASK="1", QDL_FIXED_TIME="2025-01-14 12:00:00")
        preview = os.path.join(scratch, "preview.html")
        subprocess.run([qdlbanr, "--preview=" + preview], cwd=board, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run([qdlbanr], cwd=board, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        area = os.path.join(board, "FILES", "AREA1")
        banners = [os.path.join(area, f"FL0000{n}.ASC") for n in (1, 2, 3, 4)]
        # A display file that blinks (bit 7 of its colour code).
        blinking = os.path.join(scratch, "NEWS.ASC")
        with open(blinking, "wb") as f:
            f.write(b"\x0bb8eNew files tonight!\x0bb07\r\n")
        view = os.path.join(scratch, "view.html")
        with open(view, "wb") as out:
            subprocess.run([qdlview, "--html"] + banners + [blinking], stdout=out, check=True)

        # The sample board's areas: three banners with their figures and
        # Lost and Found's empty one.
        words = [["Area 1", "Utilities", "Total Downloads", "Most popular file"],
                 ["Area 2", "Games and Amusements"], ["Area 3", "Uploads Awaiting Review"], ["empty"]]
        problems = []
        browser = Browser(chromium, os.path.join(scratch, "profile"))
        # The preview has no banner for Lost and Found, whose file list is
        # missing: its section says so.
        check_page(browser, "file://" + preview, words[:3], problems, blinks=False)
        check_page(browser, "file://" + view, words + [["New files tonight!"]], problems, blinks=True)
        for problem in problems:
            print("accessibility: " + problem, file=sys.stderr)
        if not problems:
            print("accessibility: every banner one image named by what it says, no drawing read out, "
                  "the blinking stopped by the page's checkbox")
        return 1 if problems else 0
    finally:
        if browser:
            browser.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
