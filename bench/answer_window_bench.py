#!/usr/bin/python3
"""CPU cost of an open answer window at rest, in the real program on a real X server.

For each shape, on a private Xvfb with openbox and the loopback chat fake (brivane_fake_chat):
the program starts with fresh folders, sits idle, then Super+2, a box and Explain open one answer
window; the fake streams a short answer (the window stays 400 x 150) or a long Markdown answer
(the window grows to 400 x 650). Once the answer is complete and the window has stopped growing,
with the pointer away from it, the program is measured for --seconds (10 s):

  * CPU: user + system time of the whole process (all threads) from /proc/PID/stat, as a share
    of one core; the main thread's share separately, the rest is Qt's and the logger's threads;
  * wake-ups: context switches of all its threads per second (/proc/PID/task/*/status);
  * the X server's CPU share over the same time (it receives what the program flushes).

The same is measured for the program idle before the capture (no window open). Shapes alternate,
--runs times (3); medians are quoted.

    /usr/bin/python3 bench/answer_window_bench.py --brivane build/release/brivane \\
        --fake-chat build/release/tests/e2e-support/brivane_fake_chat
or  cmake --build <build> --target answer_window_bench
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

from xsession import free_display, wait_for

SCREEN = (1280, 1024)
GOAL_PERCENT = 5.0
TICKS = os.sysconf("SC_CLK_TCK")


def long_answer():
    """A Markdown answer long enough to grow the window to its highest."""
    parts = ["# What the picture shows", ""]
    for n in range(1, 9):
        parts += [f"## Part {n}", "",
                  "The window in the picture holds a table of figures and a short note below it; "
                  "the note says which of the columns were measured and which were estimated.", "",
                  f"- item {n}.1 with **bold** text", f"- item {n}.2 with `code`", ""]
    parts += ["```", "int main() { return 0; }", "```"]
    return "\n".join(parts) + "\n"


class Screen:
    """A private Xvfb with openbox."""

    def __init__(self):
        self.number = free_display(400)
        self.procs = []
        self.procs.append(subprocess.Popen(
            ["Xvfb", f":{self.number}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{self.number}"), 10):
            raise RuntimeError("Xvfb did not start")
        self.xvfb = self.procs[0].pid
        self.env = dict(os.environ, DISPLAY=f":{self.number}", QT_QPA_PLATFORM="xcb")
        self.procs.append(subprocess.Popen(["openbox"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.d = display.Display(f":{self.number}")
        time.sleep(0.5)

    def close(self):
        self.d.close()
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def windows(self, width):
        """Heights of the mapped top-level windows `width` wide."""
        heights = []

        def walk(window, depth):
            for child in window.query_tree().children:
                try:
                    mapped = child.get_attributes().map_state == X.IsViewable
                    geometry = child.get_geometry()
                except Exception:
                    continue
                if mapped and geometry.width == width:
                    heights.append(geometry.height)
                if depth < 2:
                    walk(child, depth + 1)

        walk(self.d.screen().root, 0)
        return heights


def cpu_seconds(pid, task=None):
    path = f"/proc/{pid}/task/{task}/stat" if task else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def measure(pid, xvfb, seconds):
    """Shares of one core (process, main thread, X server) and wake-ups per second."""
    start = (time.monotonic(), cpu_seconds(pid), cpu_seconds(pid, pid), cpu_seconds(xvfb), context_switches(pid))
    time.sleep(seconds)
    end = (time.monotonic(), cpu_seconds(pid), cpu_seconds(pid, pid), cpu_seconds(xvfb), context_switches(pid))
    wall = end[0] - start[0]
    return {"cpu": 100 * (end[1] - start[1]) / wall, "main": 100 * (end[2] - start[2]) / wall,
            "xserver": 100 * (end[3] - start[3]) / wall, "wakeups": (end[4] - start[4]) / wall}


def output_has(path, text):
    with open(path, errors="replace") as f:
        return text in f.read()


def run(shape, args, work):
    """One program run; answers (idle figures, open-window figures) or raises RuntimeError."""
    screen = Screen()
    procs = []
    try:
        os.makedirs(os.path.join(work, "config", "Brivane"))
        with open(os.path.join(work, "config", "Brivane", "Brivane.conf"), "w") as f:
            f.write("[General]\nSettingsShowOnboarding=false\n")
        chat_argv = [args.fake_chat, "--dump", work]
        if shape == "tall":
            with open(os.path.join(work, "answer.md"), "w") as f:
                f.write(long_answer())
            chat_argv += ["--answer-file", os.path.join(work, "answer.md")]
        chat_out = os.path.join(work, "chat.out")
        procs.append(subprocess.Popen(chat_argv, stdout=open(chat_out, "w"), stderr=subprocess.STDOUT))
        if not wait_for(lambda: output_has(chat_out, "BRIVANE_OPENAI_BASE_URL="), 10):
            raise RuntimeError("the chat fake did not start")
        with open(chat_out) as f:
            base_url = f.readline().strip().split("=", 1)[1]
        env = dict(screen.env, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   BRIVANE_OPENAI_BASE_URL=base_url, OPENAI_API_KEY="bench-key-not-a-secret",
                   ASAN_OPTIONS="detect_leaks=0",
                   # No session bus: the key comes from the environment, never from a keyring prompt.
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        out = os.path.join(work, "brivane.out")
        brivane = subprocess.Popen([args.brivane], env=env, stdout=open(out, "w"), stderr=subprocess.STDOUT)
        procs.append(brivane)

        # Until start-up has bound the hot key, Super+2 is pressed again.
        deadline = time.monotonic() + 30
        while not output_has(out, "showGettingImageWindows call"):
            if time.monotonic() > deadline or brivane.poll() is not None:
                raise RuntimeError("the hot key never started a capture")
            screen.xdotool("key", "super+2")
            wait_for(lambda: output_has(out, "showGettingImageWindows call"), 1)
        screen.xdotool("key", "Escape")
        time.sleep(1.0)
        idle = measure(brivane.pid, screen.xvfb, args.seconds / 2)

        screen.xdotool("key", "super+2")
        time.sleep(0.5)
        screen.xdotool("mousemove", "300", "300", "mousedown", "1", "mousemove", "500", "400",
                       "mousemove", "700", "500", "mouseup", "1")
        if not wait_for(lambda: 45 in screen.windows(350), 5):
            raise RuntimeError("the action bar did not show")
        # Explain, the bar's first button; the bar is centred 5 points above the box.
        screen.xdotool("mousemove", "425", "272")
        time.sleep(0.4)
        screen.xdotool("click", "1")
        height = 150 if shape == "small" else 650
        if not wait_for(lambda: output_has(out, "Stream finished with reason: stop."), 15):
            raise RuntimeError("the answer did not complete")
        if not wait_for(lambda: height in screen.windows(400), 10):
            raise RuntimeError(f"no 400 x {height} answer window (seen: {screen.windows(400)})")
        screen.xdotool("mousemove", "10", str(SCREEN[1] - 10))
        time.sleep(1.5)  # the growth and the last frames of the stream settle
        if set(screen.windows(400)) != {height}:
            raise RuntimeError(f"expected a 400 x {height} window only, saw {screen.windows(400)}")
        shown = measure(brivane.pid, screen.xvfb, args.seconds)
        return idle, shown
    finally:
        for proc in reversed(procs):
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        screen.close()


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brivane", required=True, help="path of the brivane binary")
    parser.add_argument("--fake-chat", required=True, help="path of brivane_fake_chat")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--keep", action="store_true", help="keep the programs' folders and output")
    args = parser.parse_args()

    shapes = ("small", "tall")
    results = {shape: {"idle": [], "shown": []} for shape in shapes}
    for n in range(args.runs):
        for shape in shapes:
            work = tempfile.mkdtemp(prefix=f"answer-window-bench-{shape}-")
            try:
                idle, shown = run(shape, args, work)
            except RuntimeError as error:
                print(f"{shape} run {n + 1}: {error}; see {work}", file=sys.stderr)
                continue
            results[shape]["idle"].append(idle)
            results[shape]["shown"].append(shown)
            print(f"{shape} run {n + 1}: {shown['cpu']:.1f} % of a core, {shown['wakeups']:.0f} wake-ups/s "
                  f"(idle {idle['cpu']:.1f} %, {idle['wakeups']:.0f}/s)", file=sys.stderr)
            if not args.keep:
                shutil.rmtree(work, ignore_errors=True)

    print(f"{'window':<18} {'CPU':>8} {'main thread':>12} {'wake-ups/s':>11} {'X server':>9}  runs")
    failed = False
    for shape, label in (("small", "400 x 150"), ("tall", "400 x 650")):
        shown = results[shape]["shown"]
        if not shown:
            failed = True
            continue
        print(f"{label:<18} {median(shown, 'cpu'):7.1f}% {median(shown, 'main'):11.1f}% "
              f"{median(shown, 'wakeups'):11.0f} {median(shown, 'xserver'):8.1f}%  {len(shown)}")
        if median(shown, "cpu") >= GOAL_PERCENT:
            print(f"  goal missed: {label} takes {median(shown, 'cpu'):.1f} % (goal under {GOAL_PERCENT:.0f} %)")
    idle = results["small"]["idle"] + results["tall"]["idle"]
    if idle:
        print(f"{'no window (idle)':<18} {median(idle, 'cpu'):7.1f}% {median(idle, 'main'):11.1f}% "
              f"{median(idle, 'wakeups'):11.0f} {median(idle, 'xserver'):8.1f}%  {len(idle)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
