#!/usr/bin/python3
"""Capture latency of Brivane against Flameshot under Xvfb; prints medians and ratios.

For each screen size, on a private Xvfb with openbox:
  * hot key -> frozen picture: from the release of Super+2 (sent through XTest) to Brivane's
    capture window being mapped and its first frame painted (the root window's pixels under it
    change); the same for `flameshot gui`, from the command to its capture window painted;
  * click -> request: from the click on Explain, for a 1000 x 600 box, to the first bytes of the
    chat request at a loopback server.
Runs of the two programs are interleaved; medians are quoted.

Run it inside a D-Bus session (Flameshot's gui talks to its daemon over the bus):
    dbus-run-session -- /usr/bin/python3 bench/capture_latency.py --brivane build/release/brivane
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

from xsession import free_display, wait_for

GOAL_HOTKEY_MS = {(1920, 1080): 60.0, (3840, 2160): 120.0}
GOAL_CLICK_MS = 50.0
BAR_SIZE = (350, 45)
BACKGROUND = 0x336699  # a root colour that neither program's overlay paints over unchanged


def now_ms():
    return time.perf_counter() * 1000.0




class ChatServer:
    """Loopback chat endpoint: notes when a request's first bytes arrive, answers one empty stream."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.arrivals = []
        self.lock = threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(conn,), daemon=True).start()

    def _answer(self, conn):
        with conn:
            data = conn.recv(65536)
            if not data:
                return
            with self.lock:
                self.arrivals.append(now_ms())
            # Read the rest of the request (headers and body) before answering.
            while b"\r\n\r\n" not in data:
                more = conn.recv(65536)
                if not more:
                    return
                data += more
            head, _, body = data.partition(b"\r\n\r\n")
            length = 0
            for line in head.split(b"\r\n"):
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":", 1)[1])
            while len(body) < length:
                more = conn.recv(1 << 20)
                if not more:
                    break
                body += more
            chunk = (b'data: {"id":"b","object":"chat.completion.chunk","created":0,"model":"m",'
                     b'"choices":[{"index":0,"delta":{"content":"ok"},"finish_reason":"stop"}]}\n\n'
                     b"data: [DONE]\n\n")
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                         b"Content-Length: " + str(len(chunk)).encode() + b"\r\nConnection: close\r\n\r\n" + chunk)

    def count(self):
        with self.lock:
            return len(self.arrivals)

    def arrival(self, index):
        with self.lock:
            return self.arrivals[index]


class Screen:
    """A private Xvfb with openbox, watched through its own connection."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.number = free_display(200)
        self.name = f":{self.number}"
        self.procs = []
        self.procs.append(subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{self.number}"), 10, step=0.005):
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.procs.append(subprocess.Popen(["openbox"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.d = display.Display(self.name)
        self.root = self.d.screen().root
        self.root.change_attributes(background_pixel=BACKGROUND, event_mask=X.SubstructureNotifyMask)
        self.root.clear_area(0, 0, width, height)
        self.d.sync()
        time.sleep(0.5)
        self.drain()

    def close(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def pixel(self, x, y):
        image = self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        b, g, r = image.data[0], image.data[1], image.data[2]
        return (r << 16) | (g << 8) | b

    def wait_map(self, size, timeout=5.0):
        """Time of the MapNotify of a top-level window of the given size (None on timeout)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.d.pending_events():
                event = self.d.next_event()
                if event.type == X.MapNotify:
                    stamp = now_ms()
                    try:
                        geometry = event.window.get_geometry()
                    except Exception:  # gone already
                        continue
                    if (geometry.width, geometry.height) == size:
                        return stamp
            time.sleep(0.0005)
        return None

    def wait_pixel_change(self, x, y, baseline, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.pixel(x, y) != baseline:
                return now_ms()
            time.sleep(0.0005)
        return None

    def key(self, keysym_name, press):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(self.d, X.KeyPress if press else X.KeyRelease, code)

    def tap(self, keysym_name):
        self.key(keysym_name, True)
        self.key(keysym_name, False)
        self.d.sync()

    def hot_key(self):
        """Super+2; answers the time the release of 2 reached the server."""
        self.key("Super_L", True)
        self.key("2", True)
        self.key("2", False)
        self.d.sync()
        stamp = now_ms()
        self.key("Super_L", False)
        self.d.sync()
        return stamp

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def button(self, press):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, 1)
        self.d.sync()


def start_brivane(binary, screen, home, chat):
    config = os.path.join(home, "config", "Brivane")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Brivane.conf"), "w") as f:
        f.write("[General]\nSettingsShowOnboarding=false\n")
    env = dict(screen.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               BRIVANE_OPENAI_BASE_URL=f"http://127.0.0.1:{chat.port}/v1",
               OPENAI_API_KEY="bench-key-not-a-secret", ASAN_OPTIONS="detect_leaks=0",
               # No session bus: the key comes from the environment, never from a keyring prompt.
               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
    log = open(os.path.join(home, "brivane.out"), "w")
    return subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT)


def start_flameshot(screen, home):
    config = os.path.join(home, ".config", "flameshot")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "flameshot.ini"), "w") as f:
        f.write("[General]\nshowHelp=false\nshowDesktopNotification=false\nshowStartupLaunchMessage=false\n"
                "checkForUpdates=false\nstartupLaunch=false\ndisabledTrayIcon=false\n")
    env = dict(screen.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    daemon = subprocess.Popen(["flameshot"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    return daemon, env


def brivane_hotkey_run(screen):
    """One capture from the hot key; answers (map ms, painted ms) or None. Leaves the capture open."""
    cx, cy = screen.width // 2, screen.height // 2
    baseline = screen.pixel(cx, cy)
    screen.drain()
    t0 = screen.hot_key()
    mapped = screen.wait_map((screen.width, screen.height), timeout=2.0)
    if mapped is None:
        return None
    painted = screen.wait_pixel_change(cx, cy, baseline)
    if painted is None:
        return None
    return mapped - t0, painted - t0


def cancel_capture(screen):
    screen.tap("Escape")
    time.sleep(0.3)
    screen.drain()


def brivane_click_run(screen, chat):
    """Hot key, a 1000 x 600 box, Explain; answers click -> first request bytes in ms, or None."""
    if brivane_hotkey_run(screen) is None:
        return None
    time.sleep(0.25)  # the selection view comes 0.1 s after the window
    left, top = (screen.width - 1000) // 2, (screen.height - 600) // 2 + 100
    screen.drain()
    screen.move(left, top)
    screen.button(True)
    screen.move(left + 500, top + 300)
    screen.move(left + 1000, top + 600)
    screen.button(False)
    if screen.wait_map(BAR_SIZE, timeout=2.0) is None:
        print("click run: the action bar did not show", file=sys.stderr)
        cancel_capture(screen)
        return None
    time.sleep(0.3)
    # Explain is the bar's first button, about 100 points right of its left edge, mid-height.
    bar_left = left + 500 - BAR_SIZE[0] // 2
    bar_top = top - 5 - BAR_SIZE[1]
    explain_x = bar_left + 100
    explain_y = bar_top + BAR_SIZE[1] // 2
    screen.move(explain_x, explain_y)
    time.sleep(0.4)  # hover settles
    before = chat.count()
    screen.button(True)
    screen.button(False)
    t0 = now_ms()
    if not wait_for(lambda: chat.count() > before, 5.0, step=0.0005):
        print("click run: no request reached the chat server", file=sys.stderr)
        cancel_capture(screen)
        return None
    elapsed = chat.arrival(before) - t0
    time.sleep(0.3)
    return elapsed


def flameshot_run(screen, env):
    cx, cy = screen.width // 2, screen.height // 2
    baseline = screen.pixel(cx, cy)
    screen.drain()
    t0 = now_ms()
    gui = subprocess.Popen(["flameshot", "gui"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = screen.wait_map((screen.width, screen.height), timeout=10.0)
    painted = screen.wait_pixel_change(cx, cy, baseline, timeout=10.0) if mapped is not None else None
    time.sleep(0.2)
    screen.tap("Escape")
    try:
        gui.wait(5)
    except subprocess.TimeoutExpired:
        gui.kill()
    time.sleep(0.3)
    screen.drain()
    if mapped is None or painted is None:
        return None
    return mapped - t0, painted - t0


def median(values):
    return statistics.median(values) if values else float("nan")


def ready(screen, timeout=30.0):
    """Waits until the program answers the hot key (its start-up grabbed it)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if brivane_hotkey_run(screen) is not None:
            cancel_capture(screen)
            return True
        time.sleep(0.5)
    return False


def measure(size, args):
    width, height = size
    work = tempfile.mkdtemp(prefix="capture-latency-")
    screen = Screen(width, height)
    chat = ChatServer()
    brivane = flameshot = None
    result = {}
    try:
        brivane = start_brivane(args.brivane, screen, os.path.join(work, "brivane"), chat)
        if not ready(screen):
            print(f"{width}x{height}: Brivane never answered the hot key; see {work}/brivane/brivane.out")
            return None
        use_flameshot = not args.skip_flameshot and shutil.which("flameshot") is not None
        if use_flameshot:
            flameshot, fenv = start_flameshot(screen, os.path.join(work, "flameshot"))
        ours, theirs, clicks = [], [], []
        for _ in range(args.runs):
            run = brivane_hotkey_run(screen)
            if run is not None:
                ours.append(run)
            time.sleep(0.2)
            cancel_capture(screen)
            if use_flameshot:
                run = flameshot_run(screen, fenv)
                if run is not None:
                    theirs.append(run)
        for _ in range(args.runs):
            click = brivane_click_run(screen, chat)
            if click is not None:
                clicks.append(click)
        result = {
            "ours_map": median([m for m, _ in ours]), "ours_paint": median([p for _, p in ours]),
            "theirs_map": median([m for m, _ in theirs]), "theirs_paint": median([p for _, p in theirs]),
            "click": median(clicks), "runs": (len(ours), len(theirs), len(clicks)),
        }
        return result
    finally:
        for proc in (brivane, flameshot):
            if proc is not None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        screen.close()
        if result and not args.keep:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brivane", required=True, help="path of the brivane binary")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--skip-flameshot", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the programs' folders and output")
    args = parser.parse_args()

    failed = False
    for text in args.sizes.split(","):
        size = tuple(int(v) for v in text.split("x"))
        r = measure(size, args)
        if r is None:
            failed = True
            continue
        goal = GOAL_HOTKEY_MS.get(size, 60.0 * size[0] * size[1] / (1920 * 1080))
        print(f"== {size[0]}x{size[1]} (medians of {r['runs'][0]} / {r['runs'][1]} / {r['runs'][2]} runs)")
        print(f"hot key -> capture window mapped:   brivane {r['ours_map']:7.1f} ms   "
              f"flameshot gui {r['theirs_map']:7.1f} ms")
        print(f"hot key -> frozen picture painted:  brivane {r['ours_paint']:7.1f} ms   "
              f"flameshot gui {r['theirs_paint']:7.1f} ms")
        print(f"ratio brivane/flameshot (painted):  {r['ours_paint'] / r['theirs_paint']:.2f}   (goal <= 0.50)")
        print(f"ratio brivane/goal {goal:.0f} ms:          {r['ours_paint'] / goal:.2f}   (goal <= 1.00)")
        print(f"click Explain -> first request bytes (1000x600 box): {r['click']:.1f} ms; "
              f"ratio to {GOAL_CLICK_MS:.0f} ms goal: {r['click'] / GOAL_CLICK_MS:.2f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
