#!/usr/bin/env python3
"""Browser benchmarks of the web build, in Debian's chromium (headless, SwiftShader, as the
browser test runs it), the page served from 127.0.0.1:
  - first menu frame: time from navigation start to the first drawn frame (the page's
    performance.now() when the program reports its first picture), over --loads page loads,
    each in a fresh browser profile (nothing cached), and over as many reloads in one browser;
  - busy frame: the main loop's CPU time per frame (the requestAnimationFrame callback's own
    time: events, fixed steps, drawing calls) while the bot plays (?autopilot), the last
    600 frames after --seconds of play.
Prints median, p99 and max of each. Usage:
  browser_bench.py [--page build-web/page] [--loads 10] [--seconds 40]
"""

import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import cdp  # noqa: E402
from browser_test import Server  # noqa: E402


def stats(values):
    v = sorted(values)
    if not v:
        return "no samples"
    p99 = v[min(len(v) - 1, int(round(0.99 * (len(v) - 1))))]
    med = v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2
    return f"median {med:.2f}, p99 {p99:.2f}, max {v[-1]:.2f} (n={len(v)})"


def first_frame(browser, url, phases=None):
    browser.navigate(url)
    ms = browser.wait_for("window.updraftFirstFrameMs", timeout=60, what="the first frame")
    if phases is not None:
        phases.append(browser.evaluate("window.updraftTimes"))
    return float(ms)


def phase_line(phases):
    """Medians of the start's milestones, in order: the page's (downloads done, main() called,
    first frame) and the program's steps in between."""
    medians = {}
    for key in {k for p in phases if p for k in p}:
        v = sorted(p[key] for p in phases if p and key in p)
        medians[key] = v[len(v) // 2]
    return ", ".join(f"{k} {ms:.0f}" for k, ms in sorted(medians.items(), key=lambda kv: kv[1]))


def frame_cpu(browser, seconds):
    """The same callbacks timed by Chromium's trace, which has the thread's CPU clock: the
    callback's CPU time apart from time the thread was not scheduled (on a busy machine most
    of a long wall-clock frame), and the page thread's other long tasks (timers, IndexedDB,
    audio, garbage collection), which do not count in a frame but can delay one."""
    events = browser.trace(seconds, ["toplevel", "devtools.timeline",
                                     "disabled-by-default-devtools.timeline"])
    frames = [e for e in events if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X"]
    if not frames:
        print("  trace: no animation frames recorded", flush=True)
        return
    main_thread = frames[0]["tid"]
    print("  the callbacks in Chromium's trace, CPU time (ms):",
          stats([e.get("tdur", 0) / 1000 for e in frames]), flush=True)
    print("    their wall time (ms):", stats([e["dur"] / 1000 for e in frames]), flush=True)
    starts = {e["ts"] for e in frames}
    tasks = [e for e in events if e.get("tid") == main_thread and e.get("ph") == "X" and
             e.get("name") in ("RunTask", "ThreadControllerImpl::RunTask")]
    others = [e.get("tdur", 0) / 1000 for e in tasks
              if not any(e["ts"] <= t <= e["ts"] + e["dur"] for t in starts)]
    print(f"    the page thread's other tasks over {seconds:.0f} s, CPU time (ms):", stats(others),
          f"sum {sum(others):.0f}", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default=os.path.join(HERE, "..", "..", "build-web", "page"))
    ap.add_argument("--loads", type=int, default=10)
    ap.add_argument("--seconds", type=float, default=40)
    ap.add_argument("--busy-only", action="store_true", help="skip the page-load figures")
    ap.add_argument("--trace-seconds", type=float, default=10,
                    help="length of the trace of the busy run's callbacks")
    args = ap.parse_args()

    server = Server(args.page)
    url = server.url + "index.html"
    try:
        cold, phases = [], []
        for _ in range(0 if args.busy_only else args.loads):
            b = cdp.Browser()
            try:
                cold.append(first_frame(b, url, phases))
            finally:
                b.close()
        if cold:
            print("first menu frame, fresh profile (ms):", stats(cold), flush=True)
            print("  milestones (median ms):", phase_line(phases), flush=True)

        b = cdp.Browser()
        try:
            if not args.busy_only:
                phases = []
                warm = [first_frame(b, url, phases) for _ in range(args.loads)]
                print("first menu frame, reload (ms):", stats(warm), flush=True)
                print("  milestones (median ms):", phase_line(phases), flush=True)

            b.navigate(url + "?autopilot=1")
            b.wait_for("window.updraftFirstFrameMs", timeout=60)
            end = time.time() + args.seconds
            while time.time() < end:
                b.pump(1.0)
            state = json.loads(b.evaluate("Module.UTF8ToString(Module._updraft_test_state())"))
            def part(n):
                return json.loads(b.evaluate(
                    f"Module.UTF8ToString(Module._updraft_test_frame_times({n}))"))
            print(f"busy frame CPU (ms), phase {state.get('phase')}, game time {state.get('time')} s:",
                  stats(part(0)), flush=True)
            print("  of which fixed steps:", stats(part(1)), flush=True)
            print("  of which drawing:", stats(part(2)), flush=True)
            frames = list(zip(part(0), part(1), part(2), part(3)))
            print(f"  frames running 2+ steps: {sum(1 for f in frames if f[3] > 1)} of "
                  f"{len(frames)}; the longest (ms total / steps / drawing, steps run):", flush=True)
            for total, steps, drawing, n in sorted(frames, reverse=True)[:8]:
                print(f"    {total:.1f} / {steps:.1f} / {drawing:.1f}, {n:.0f}", flush=True)
            frame_cpu(b, args.trace_seconds)
            if b.errors:
                print("page errors:", b.errors[:5])
        finally:
            b.close()
    finally:
        server.close()


if __name__ == "__main__":
    main()
