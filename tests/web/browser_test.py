#!/usr/bin/env python3
"""The web build in a real browser: Debian's chromium, headless, driven through the DevTools
Protocol, loading the page from a local static server. Checks, with no console error or
uncaught exception on the way:
  - the menu is drawn: the canvas's pixels match the desktop's headless screenshot of the
    same screen by content (block means, tolerant of filtering differences);
  - hidden page: no steps and the music paused; visible again: both resume;
  - a mouse tap on PLAY reaches the start panel, START starts a run;
  - dispatched devicemotion samples (W3C signs: right edge down = negative x) move the hero
    right, then left;
  - the best score and the sound setting survive a reload (IndexedDB); a damaged store file is
    moved aside and replaced;
  - touch only (touch emulation): a second finger is ignored, a first finger presses buttons;
  - a broken asset package, a missing one, one damaged file inside a package of the right
    size, a browser without WebGL or without WebAssembly's exception handling: the page shows a
    readable error (naming the file where one is at fault);
  - no IndexedDB (private modes): the game runs on in-memory saves and the page says so.
Usage: browser_test.py PAGE_DIR DESKTOP_UPDRAFT_BINARY
"""

import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

WIDTH, HEIGHT = 540, 960  # the design size: one CSS pixel per design point
TAG_PLAY, TAG_MUSIC, TAG_START = 208, 219, 10

failures = []
passes = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    (passes if ok else failures).append(what)
    return ok


class Server:
    """A static server for one folder on 127.0.0.1 (a real HTTP server, as a host would be)."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Game:
    def __init__(self, browser):
        self.b = browser

    def state(self):
        raw = self.b.evaluate(
            "window.Module && Module._updraft_test_state ? "
            "Module.UTF8ToString(Module._updraft_test_state()) : '{}'")
        return json.loads(raw or "{}")

    def widget(self, tag):
        return json.loads(self.b.evaluate(
            f"Module.UTF8ToString(Module._updraft_test_widget({tag}))"))

    def wait_state(self, pred, what, timeout=20):
        end = time.time() + timeout
        while True:
            s = self.state()
            if s and pred(s):
                return s
            if time.time() > end:
                raise cdp.CdpError(f"timed out waiting for {what}; state {s}")
            self.b.pump(0.05)

    def load(self, url):
        self.b.navigate(url)
        self.b.wait_for("window.updraftFirstFrameMs || window.updraftError", timeout=60,
                        what="the first drawn frame")
        err = self.b.evaluate("window.updraftError || ''")
        if err:
            raise cdp.CdpError("the page shows an error: " + err)

    @staticmethod
    def css(design):
        return design["x"], HEIGHT - design["y"]

    def click(self, tag):
        w = self.widget(tag)
        if not (w and w["visible"]):
            raise cdp.CdpError(f"widget {tag} is not shown: {w}")
        self.click_at(*self.css(w))

    def click_at(self, x, y):
        # A mouse moves to where it clicks (SDL takes a button's place from the moves).
        self.b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                        clickCount=1)
        self.b.pump(0.1)

    def touch(self, points_down, release=True):
        """Touches down at each (x, y) in turn (CSS pixels), then lifts them all."""
        held = []
        for i, (x, y) in enumerate(points_down):
            held.append({"x": x, "y": y, "id": i + 1})
            self.b.call("Input.dispatchTouchEvent",
                        type="touchStart" if i == 0 else "touchMove", touchPoints=list(held))
            self.b.pump(0.1)
        if release:
            self.b.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            self.b.pump(0.1)

    def key(self, code, key, vk):
        for kind in ("rawKeyDown", "keyUp"):
            self.b.call("Input.dispatchKeyEvent", type=kind, code=code, key=key,
                        windowsVirtualKeyCode=vk)

    def set_hidden(self, hidden):
        state = "hidden" if hidden else "visible"
        self.b.evaluate(
            "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => '%s'});"
            "Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
            "document.dispatchEvent(new Event('visibilitychange')); true"
            % (state, "true" if hidden else "false"))

    def canvas_picture(self):
        # The canvas alone: the page's hint and buttons above it are set aside for the shot.
        self.b.evaluate("document.getElementById('bar').style.visibility = 'hidden'; true")
        self.b.pump(0.2)
        shot = png.decode(self.b.screenshot_png(
            clip={"x": 0, "y": 0, "width": WIDTH, "height": HEIGHT}))
        self.b.evaluate("document.getElementById('bar').style.visibility = ''; true")
        return shot

    def tilt(self, x, seconds):
        """devicemotion samples at 60 Hz with acceleration including gravity (m/s^2, W3C
        signs); returns the hero's signed x travel (screen wraps taken out)."""
        self.b.evaluate(
            "window.__motion = setInterval(() => window.dispatchEvent(new DeviceMotionEvent("
            "'devicemotion', {accelerationIncludingGravity: {x: %f, y: 0, z: 9.0}, interval: 16})), 16); true"
            % x)
        travel, last = 0.0, self.state().get("heroX")
        end = time.time() + seconds
        while time.time() < end:
            self.b.pump(0.05)
            now = self.state().get("heroX")
            if last is not None and now is not None:
                step = now - last
                if abs(step) < WIDTH / 2:  # a wrap across the screen's edge is not travel
                    travel += step
            last = now
        self.b.evaluate("clearInterval(window.__motion); true")
        return travel


# A map the menu does not read: damage to it would otherwise surface only in play.
DAMAGED_FILE = "map/map3.tmx"


def damage_packed_file(page, name):
    """Changes bytes in the middle of one file inside the page's asset package, keeping the
    package's size; where each file sits is in the program's package list (updraft.js)."""
    with open(os.path.join(page, "updraft.js")) as f:
        program = f.read()
    m = re.search(r'"filename":\s*"/assets/%s",\s*"start":\s*(\d+),\s*"end":\s*(\d+)'
                  % re.escape(name), program)
    if not m:
        raise cdp.CdpError(f"{name} is not in the asset package's list")
    start, end = int(m.group(1)), int(m.group(2))
    with open(os.path.join(page, "updraft.data"), "r+b") as f:
        f.seek((start + end) // 2)
        middle = f.read(4)
        f.seek((start + end) // 2)
        f.write(bytes(b ^ 0x20 for b in middle))


def desktop_menu(binary, workdir):
    shot = os.path.join(workdir, "menu.png")
    subprocess.run([binary, "--headless", "--seconds", "2.5", "--screenshot", f"2:{shot}",
                    "--data-dir", os.path.join(workdir, "desktop-saves")],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    with open(shot, "rb") as f:
        return png.decode(f.read())


def run(page_dir, desktop_binary):
    work = tempfile.mkdtemp(prefix="updraft-browser-test-")
    try:
        run_in(work, page_dir, desktop_binary)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_in(work, page_dir, desktop_binary):
    site = os.path.join(work, "site")
    shutil.copytree(page_dir, site)
    broken = os.path.join(work, "broken")
    shutil.copytree(page_dir, broken)
    with open(os.path.join(broken, "updraft.data"), "r+b") as f:
        f.truncate(os.path.getsize(os.path.join(page_dir, "updraft.data")) // 2)
    missing = os.path.join(work, "missing")
    shutil.copytree(page_dir, missing)
    os.remove(os.path.join(missing, "updraft.data"))
    damaged = os.path.join(work, "damaged")
    shutil.copytree(page_dir, damaged)
    damage_packed_file(damaged, DAMAGED_FILE)

    reference = desktop_menu(desktop_binary, work)
    server, bad_server, missing_server = Server(site), Server(broken), Server(missing)
    damaged_server = Server(damaged)
    browser = cdp.Browser(WIDTH, HEIGHT)
    try:
        browser.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                     deviceScaleFactor=1, mobile=False)
        game = Game(browser)
        game.load(server.url + "index.html")

        # The menu, drawn as on the desktop.
        game.wait_state(lambda s: s.get("time", 0) >= 2.0, "two seconds of menu")
        mean, worst, spread = png.compare(reference, game.canvas_picture())
        check(spread > 10 and mean < 6 and worst < 40,
              f"menu matches the desktop's screenshot (mean {mean:.1f}, worst block {worst:.1f}, "
              f"picture spread {spread:.1f} levels)")

        # Hidden: no steps, music paused; visible: both back.
        s = game.wait_state(lambda s: s["musicPlaying"], "the menu music")
        game.set_hidden(True)
        before = game.state()
        browser.pump(0.5)
        after = game.state()
        check(not after["running"] and not after["musicPlaying"] and
              after["frames"] == before["frames"],
              f"hidden page: no steps ({before['frames']} -> {after['frames']}), music paused")
        game.set_hidden(False)
        s = game.wait_state(lambda s: s["frames"] > after["frames"] + 10, "steps after showing")
        check(s["running"] and s["musicPlaying"], "visible again: steps and music resume")

        # Sound setting off (stored), then PLAY and START with the mouse.
        sound_before = game.state()["soundOn"]
        game.click(TAG_MUSIC)
        s = game.wait_state(lambda s: s["soundOn"] != sound_before, "the sound setting to change")
        check(s["soundOn"] == (not sound_before), "the music check box switches the sound setting")
        game.click(TAG_PLAY)
        game.wait_state(lambda s: s["phase"] == "start panel", "the start panel", timeout=30)
        check(True, "a tap on PLAY reaches the start panel")
        game.click(TAG_START)
        s = game.wait_state(lambda s: s["phase"] in ("teaching picture", "ready", "running"),
                            "a run to start")
        if s["phase"] == "teaching picture":
            game.click_at(WIDTH / 2, HEIGHT / 2)
        s = game.wait_state(lambda s: s["phase"] == "running" and "heroX" in s, "the run",
                            timeout=20)
        check(True, "START starts a run")

        right = game.tilt(-4.9, 0.8)  # W3C: right edge down reads a negative x
        left = game.tilt(4.9, 0.8)
        check(right > 20 and left < -20,
              f"devicemotion steers: right tilt moved the hero {right:+.0f}, left tilt {left:+.0f}")

        # Pause (Esc) stores the best score; wait for the copy to IndexedDB.
        game.key("Escape", "Escape", 27)
        s = game.wait_state(lambda s: s["phase"] == "paused" and s["best"] > 0,
                            "the pause dialog with a best score")
        best, sound = s["best"], s["soundOn"]
        game.wait_state(lambda s: not s["syncing"], "the saves to reach IndexedDB")

        game.load(server.url + "index.html")
        s = game.wait_state(lambda s: s["phase"] == "menu", "the menu after the reload")
        check(s["best"] == best and s["soundOn"] == sound and s["savesKept"],
              f"a reload keeps the best score ({best} -> {s['best']}) and the sound setting "
              f"({sound} -> {s['soundOn']})")

        # Touch only: a phone's screen.
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        play = game.css(game.widget(TAG_PLAY))
        game.touch([(40, 40), play])  # the first finger on nothing, a second on PLAY
        browser.pump(1.0)
        check(game.state()["phase"] == "menu", "a second finger does not press a button")
        game.touch([game.css(game.widget(TAG_MUSIC))])
        s = game.wait_state(lambda s: s["soundOn"] != sound, "a touch on the music check box")
        game.touch([play])
        game.wait_state(lambda s: s["phase"] == "start panel", "the start panel by touch",
                        timeout=30)
        check(True, "touch only: a finger presses the music check box and PLAY")

        # A damaged store in the browser's storage: moved aside and replaced, as on the desktop.
        browser.evaluate(
            "FS.writeFile('/saves/prefs.sqlite3', new Uint8Array(4096).fill(0x5a));"
            "new Promise(done => FS.syncfs(false, done)).then(() => true)")
        game.load(server.url + "index.html")
        s = game.wait_state(lambda s: s["phase"] == "menu", "the menu after a damaged store")
        aside = browser.evaluate(
            "FS.readdir('/saves').filter(n => n.startsWith('prefs.sqlite3.broken-')).length")
        check(aside >= 1 and s["best"] == 0 and s["savesKept"],
              f"a damaged store is moved aside ({aside} file(s)) and a fresh one used")

        check(not browser.errors, "no console error or exception: " + "; ".join(browser.errors))

        # A broken package: a readable message naming it, not a blank canvas.
        browser.navigate(bad_server.url + "index.html")
        text = browser.wait_for("window.updraftError", timeout=30, what="the error message")
        shown = browser.evaluate("!document.getElementById('error').hidden")
        check(shown and "updraft.data" in text and "damaged" in text,
              "a broken asset package shows a readable error naming it: " + text.replace("\n", " | "))
        browser.navigate(missing_server.url + "index.html")
        text = browser.wait_for("window.updraftError", timeout=30, what="the error message")
        check("updraft.data" in text and "404" in text,
              "a package that cannot be downloaded is named with the server's answer: " +
              text.replace("\n", " | "))
        # One file damaged inside a package of the right size: named before the game starts.
        browser.navigate(damaged_server.url + "index.html")
        text = browser.wait_for("window.updraftError", timeout=30, what="the error message")
        shown = browser.evaluate("!document.getElementById('error').hidden && "
                                 "document.getElementById('canvas').hidden")
        check(shown and DAMAGED_FILE in text and "damaged" in text,
              "a damaged file inside a package of the right size is named: " +
              text.replace("\n", " | "))
    finally:
        browser.close()
        server.close()
        bad_server.close()
        missing_server.close()
        damaged_server.close()

    # A browser that gives the page no IndexedDB (as some private modes do): the game runs on
    # in-memory saves and the page says so once.
    private = cdp.Browser(WIDTH, HEIGHT)
    server = Server(page_dir)
    try:
        private.call("Page.addScriptToEvaluateOnNewDocument",
                     source="Object.defineProperty(window, 'indexedDB', {value: undefined});")
        game = Game(private)
        game.load(server.url + "index.html")
        s = game.wait_state(lambda s: s.get("phase") == "menu", "the menu without IndexedDB")
        notice = private.evaluate("document.getElementById('notice').hidden ? '' : "
                                  "document.getElementById('notice').textContent")
        check(not s["savesKept"] and "only while this page is open" in notice and
              not private.errors,
              "without IndexedDB the game runs on in-memory saves and says so: " + notice)
    finally:
        private.close()
        server.close()

    no_webgl = cdp.Browser(WIDTH, HEIGHT, extra_flags=["--disable-webgl", "--disable-3d-apis"])
    server = Server(page_dir)
    try:
        no_webgl.navigate(server.url + "index.html")
        text = no_webgl.wait_for("window.updraftError", timeout=30, what="the error message")
        check("WebGL" in text and not no_webgl.errors,
              "without WebGL the page says so instead of a blank canvas: " + text.replace("\n", " | "))
        # A browser whose WebAssembly lacks exception handling (before Chrome 95, Firefox 100,
        # Safari 15.2): the page says so instead of calling the program damaged.
        no_webgl.call("Page.addScriptToEvaluateOnNewDocument",
                      source="WebAssembly.validate = function () { return false; };")
        no_webgl.navigate(server.url + "index.html")
        text = no_webgl.wait_for("window.updraftError", timeout=30, what="the error message")
        check("exception handling" in text and "damaged" not in text and not no_webgl.errors,
              "without WebAssembly exceptions the page says the browser is too old: " +
              text.replace("\n", " | "))
    finally:
        no_webgl.close()
        server.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    page_dir, desktop = sys.argv[1], sys.argv[2]
    for path, hint in ((os.path.join(page_dir, "index.html"), "build the web preset"),
                       (desktop, "build the desktop program (cmake --build --preset default --target updraft)")):
        if not os.path.exists(path):
            print(f"browser_test: {path} is missing: {hint}")
            return 1
    try:
        run(page_dir, desktop)
    except cdp.CdpError as e:
        check(False, str(e))
    print(f"browser test: {len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
