#!/usr/bin/python3
"""Start-up time and idle memory of Brivane against Flameshot's daemon; prints medians and ratios.

Both programs run on the same private Xvfb screen with openbox and trayer as the tray host, on one
D-Bus session bus (the script re-runs itself under dbus-run-session), each with its own throwaway
HOME / XDG_CONFIG_HOME / XDG_DATA_HOME / XDG_CACHE_HOME / XDG_RUNTIME_DIR. Runs alternate between
the two programs; one warm-up run of each is discarded, then medians are quoted.

  * start-up: from just before the process is spawned to its tray icon window being mapped inside
    trayer. Detected from X events, not by polling: the root window is watched for ReparentNotify
    (SubstructureNotifyMask); a window reparented into one of trayer's windows and owned by the
    launched process (_NET_WM_PID, when set) is then watched for MapNotify (StructureNotifyMask,
    with its map state read right after selecting, so a map that came first is not missed).
    Should those events be missed (an icon docked after the window manager framed it), a walk of
    trayer's windows every 20 ms finds it; such runs are marked "seen by scan";
  * idle memory: after the tray icon shows, the process sits idle for --idle seconds (5 s), then
    VmRSS is read from /proc/PID/status, and Pss (with its anonymous and file parts) and Uss
    (private pages) from /proc/PID/smaps_rollup. VmRSS does not depend on what else runs; Pss and
    Uss drop when other processes map the same libraries (other Qt 6 programs lower ours, other
    Qt 5 programs Flameshot's), so compare those on a quiet machine.

Brivane runs with SettingsShowOnboarding=false and no backend configured (BRIVANE_SUPABASE_URL
empty), so it opens its login window after start-up; its idle memory includes that window.
Flameshot gets the flameshot.ini that keeps its dialogs closed. The Secret Service that Brivane
asks for is started by the bus on demand, with a throwaway home as well, and ended afterwards.
--breakdown adds, for the last run, memory per mapped file and the process's threads by name.
STARTUP_BENCH_DEBUG=1 prints the X events seen while waiting for each tray icon.

    /usr/bin/python3 bench/startup_bench.py --brivane build/release/brivane [--runs 7] [--breakdown]
or  cmake --build <build> --target startup_bench
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error

from xsession import free_display, wait_for

BUS_MARK = "BRIVANE_STARTUP_BENCH_BUS"

FLAMESHOT_INI = """[General]
showHelp=false
showDesktopNotification=false
showStartupLaunchMessage=false
checkForUpdates=false
startupLaunch=false
disabledTrayIcon=false
"""

BRIVANE_CONF = """[General]
SettingsShowOnboarding=false
"""




def stop(proc, grace=3.0):
    """Ends a process started in its own session, with everything it spawned."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


class Screen:
    """Xvfb + openbox + trayer, watched through one connection of our own."""

    def __init__(self, size, workdir):
        self.procs = []
        self.number = free_display(300)
        self.name = f":{self.number}"
        self.log = open(os.path.join(workdir, "screen.log"), "w")
        self._spawn(["Xvfb", self.name, "-screen", "0", f"{size}x24", "-nolisten", "tcp"], os.environ)
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{self.number}"), 10):
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.d = display.Display(self.name)
        self.root = self.d.screen().root
        self.atom_pid = self.d.intern_atom("_NET_WM_PID")
        self.atom_tray = self.d.intern_atom("_NET_SYSTEM_TRAY_S0")
        self._spawn(["openbox"], self.env)
        wait_for(lambda: self.d.get_selection_owner(self.d.intern_atom("WM_S0")) != X.NONE, 10)
        self.trayer = self._spawn(["trayer", "--edge", "top", "--align", "right", "--SetDockType", "true",
                                   "--SetPartialStrut", "true", "--expand", "true", "--widthtype", "request",
                                   "--height", "24", "--transparent", "false"], self.env)
        if not wait_for(lambda: self.d.get_selection_owner(self.atom_tray) != X.NONE, 10):
            raise RuntimeError("trayer did not take the tray selection")
        self.tray_windows = set()
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def _spawn(self, argv, env):
        proc = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            stop(proc)
        try:
            self.d.close()
        except Exception:
            pass
        self.log.close()

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def _pid_of(self, window):
        try:
            prop = window.get_full_property(self.atom_pid, X.AnyPropertyType)
        except error.XError:
            return None
        return int(prop.value[0]) if prop and len(prop.value) else None

    def _in_tray(self, window):
        """Whether window is trayer's or lies inside one of trayer's windows."""
        seen = []
        try:
            while window.id != self.root.id:
                if window.id in self.tray_windows:
                    break
                seen.append(window.id)
                if self._pid_of(window) == self.trayer.pid:
                    break
                wm_class = window.get_wm_class()
                if wm_class and any("trayer" in part.lower() for part in wm_class):
                    break
                window = window.query_tree().parent
            else:
                return False
        except error.XError:
            return False
        self.tray_windows.update(seen)
        return True

    def _tray_panels(self):
        """trayer's own top windows (found once, by class), under which docked icons live."""
        if not getattr(self, "panels", None):
            found, pending = [], [self.root]
            while pending:
                window = pending.pop()
                try:
                    wm_class = window.get_wm_class()
                    if wm_class and any("trayer" in part.lower() for part in wm_class):
                        found.append(window)
                        continue
                    pending.extend(window.query_tree().children)
                except error.XError:
                    continue
            self.panels = found
        return self.panels

    def _docked_icon(self, pid):
        """A viewable window of pid somewhere inside trayer, or None."""
        pending = list(self._tray_panels())
        while pending:
            window = pending.pop()
            try:
                if self._pid_of(window) == pid and window.get_attributes().map_state == X.IsViewable:
                    return window
                pending.extend(window.query_tree().children)
            except error.XError:
                continue
        return None

    def wait_tray_icon(self, pid, timeout):
        """Blocks until a window of pid is mapped inside trayer.

        Returns perf_counter() of that moment and how it was seen: "event" (ReparentNotify into
        trayer, then MapNotify or an already viewable map state), or "scan" (a window docked
        in a way the events above missed, e.g. docked after the window manager had framed it;
        found by walking trayer's windows every 20 ms, so up to 20 ms late).
        """
        debug = bool(os.environ.get("STARTUP_BENCH_DEBUG"))
        deadline = time.monotonic() + timeout
        watched = None
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], 0.02)
                if not self.d.pending_events():
                    if self._docked_icon(pid) is not None:
                        return time.perf_counter(), "scan"
                    continue
            ev = self.d.next_event()
            if debug:
                print("  event", ev.__class__.__name__, hex(ev.window.id),
                      hex(ev.parent.id) if ev.type == X.ReparentNotify else "", file=sys.stderr)
            if ev.type == X.ReparentNotify and watched is None:
                if ev.parent.id == self.root.id or not self._in_tray(ev.parent):
                    continue
                owner = self._pid_of(ev.window)
                if owner is not None and owner != pid:
                    continue
                try:
                    ev.window.change_attributes(event_mask=X.StructureNotifyMask)
                    state = ev.window.get_attributes().map_state
                except error.XError:
                    continue
                if state != X.IsUnmapped:
                    return time.perf_counter(), "event"
                watched = ev.window.id
            elif ev.type == X.MapNotify and watched is not None and ev.window.id == watched:
                return time.perf_counter(), "event"
        print(f"no tray icon of pid {pid} after {timeout:g} s; trayer "
              f"{'running' if self.trayer.poll() is None else 'ended'}; windows:", file=sys.stderr)
        subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, stdout=sys.stderr)
        raise TimeoutError("no tray icon appeared")


def read_memory(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "Threads"):
                fields[key] = int(value.split()[0])
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("Pss", "Pss_Anon", "Pss_File", "Private_Clean", "Private_Dirty"):
                fields[key] = int(value.split()[0])
    # Pages no other process maps: unlike Pss, not lowered by whatever else runs on the machine.
    fields["Uss"] = fields["Private_Clean"] + fields["Private_Dirty"]
    return fields


def thread_names(pid):
    names = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        names[name] = names.get(name, 0) + 1
    return sorted(names.items(), key=lambda kv: (-kv[1], kv[0]))


def mapping_breakdown(pid, top):
    """Pss and Rss per mapped file (anonymous memory together), largest first."""
    per = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if "-" in parts[0] and not parts[0].endswith(":"):
                name = parts[5] if len(parts) > 5 else "[anon]"
                if not name.startswith("/"):
                    name = "[anon] " + name if name != "[anon]" else name
                continue
            if parts[0] in ("Rss:", "Pss:", "Private_Dirty:", "Private_Clean:"):
                entry = per.setdefault(name, {"Rss:": 0, "Pss:": 0, "Private_Dirty:": 0, "Private_Clean:": 0})
                entry[parts[0]] += int(parts[1])
    rows = sorted(per.items(), key=lambda kv: -kv[1]["Pss:"])
    return rows[:top], len(per)


class Program:
    def __init__(self, label, argv, workdir, extra_env, setup):
        self.label = label
        self.argv = argv
        home = os.path.join(workdir, label)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env_extra = dict(extra_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                              XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                              XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
        setup(self.env_extra)
        self.log_path = os.path.join(home, "output.log")
        self.start_ms = []
        self.memory = []
        self.proc = None

    def run(self, screen, idle, timeout, keep):
        env = dict(screen.env, **self.env_extra)
        screen.drain()
        with open(self.log_path, "a") as log:
            t0 = time.perf_counter()
            self.proc = subprocess.Popen(self.argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                         start_new_session=True)
        try:
            try:
                shown, how = screen.wait_tray_icon(self.proc.pid, timeout)
            except TimeoutError:
                with open(self.log_path) as log:
                    sys.stderr.write(f"{self.label} showed no tray icon; its output:\n{log.read()[-4000:]}\n")
                raise
            elapsed = (shown - t0) * 1000.0
            end = time.monotonic() + idle
            while time.monotonic() < end:
                screen.drain()
                time.sleep(0.05)
            if self.proc.poll() is not None:
                raise RuntimeError(f"{self.label} ended during the idle wait (status {self.proc.returncode})")
            memory = read_memory(self.proc.pid)
            breakdown = (mapping_breakdown(self.proc.pid, 25), thread_names(self.proc.pid)) if keep else None
        finally:
            stop(self.proc)
            self.proc = None
        # The icon leaves the tray before the next program starts.
        time.sleep(0.3)
        return elapsed, how, memory, breakdown


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def median(values):
    return statistics.median(values) if values else float("nan")


def started_by_bus(bus_home):
    """Processes the bus started on demand (the Secret Service) carry its throwaway HOME."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"HOME={bus_home}".encode() in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def run_on_private_bus():
    """Runs this script again inside dbus-run-session, then ends what that bus started."""
    bus_home = tempfile.mkdtemp(prefix="startup-bench-bus-")
    env = dict(os.environ, HOME=bus_home, XDG_CONFIG_HOME=os.path.join(bus_home, ".config"),
               XDG_DATA_HOME=os.path.join(bus_home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(bus_home, ".cache"), **{BUS_MARK: bus_home})
    child = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                             env=env)

    def forward(signum, _frame):
        child.send_signal(signum)

    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, forward)
    status = child.wait()
    time.sleep(0.2)
    for pid in started_by_bus(bus_home):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    shutil.rmtree(bus_home, ignore_errors=True)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--brivane", required=True, help="path of the built brivane binary")
    parser.add_argument("--flameshot", default="flameshot", help="Flameshot's binary (default: flameshot)")
    parser.add_argument("--runs", type=int, default=7, help="measured runs of each program (default 7)")
    parser.add_argument("--idle", type=float, default=5.0, help="idle seconds before reading memory")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for a tray icon")
    parser.add_argument("--size", default="1920x1080", help="screen size (default 1920x1080)")
    parser.add_argument("--breakdown", action="store_true", help="also print memory per mapped file")
    args = parser.parse_args()

    if not os.environ.get(BUS_MARK):
        sys.exit(run_on_private_bus())

    brivane = os.path.abspath(args.brivane)
    if not os.access(brivane, os.X_OK):
        sys.exit(f"not an executable: {brivane}")
    flameshot = shutil.which(args.flameshot)
    if not flameshot:
        sys.exit(f"Flameshot not found: {args.flameshot}")

    workdir = tempfile.mkdtemp(prefix="startup-bench-")
    screen = None
    programs = []

    def on_signal(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    try:
        screen = Screen(args.size, workdir)
        ours = Program("brivane", [brivane], workdir,
                       {"BRIVANE_SUPABASE_URL": "", "BRIVANE_SUPABASE_ANON_KEY": "", "QT_QPA_PLATFORM": "xcb"},
                       lambda env: write(os.path.join(env["XDG_CONFIG_HOME"], "Brivane", "Brivane.conf"),
                                         BRIVANE_CONF))
        peer = Program("flameshot", [flameshot], workdir, {"QT_QPA_PLATFORM": "xcb"},
                       lambda env: write(os.path.join(env["XDG_CONFIG_HOME"], "flameshot", "flameshot.ini"),
                                         FLAMESHOT_INI))
        programs = [ours, peer]
        print(f"screen {args.size}x24 on Xvfb {screen.name}, openbox, trayer; {args.runs} runs each after one "
              f"warm-up, interleaved; idle {args.idle:g} s", flush=True)
        print("tray item shown = the program's window reparented into trayer and mapped there "
              "(X ReparentNotify on the root, then MapNotify on that window; 20 ms scan of trayer's "
              "windows as a fallback)", flush=True)
        breakdowns = {}
        for index in range(args.runs + 1):
            order = programs if index % 2 == 0 else list(reversed(programs))
            for program in order:
                last = index == args.runs
                elapsed, how, memory, breakdown = program.run(screen, args.idle, args.timeout, last and args.breakdown)
                tag = "warm-up" if index == 0 else f"run {index}"
                print(f"  {tag:8} {program.label:10} start {elapsed:7.1f} ms  VmRSS {memory['VmRSS'] / 1024:6.1f} MiB"
                      f"  Pss {memory['Pss'] / 1024:6.1f} MiB  Uss {memory['Uss'] / 1024:6.1f} MiB"
                      f"  threads {memory['Threads']}" + ("  (seen by scan)" if how == "scan" else ""), flush=True)
                if index > 0:
                    program.start_ms.append(elapsed)
                    program.memory.append(memory)
                if breakdown:
                    breakdowns[program.label] = breakdown

        def med(program, key):
            return median([m[key] for m in program.memory]) / 1024.0

        rows = [("start to tray item (ms)", median(ours.start_ms), median(peer.start_ms)),
                ("idle VmRSS (MiB)", med(ours, "VmRSS"), med(peer, "VmRSS")),
                ("idle Pss (MiB)", med(ours, "Pss"), med(peer, "Pss")),
                ("  of which Pss_Anon (MiB)", med(ours, "Pss_Anon"), med(peer, "Pss_Anon")),
                ("  of which Pss_File (MiB)", med(ours, "Pss_File"), med(peer, "Pss_File")),
                ("idle Uss, private (MiB)", med(ours, "Uss"), med(peer, "Uss")),
                ("threads", median([m["Threads"] for m in ours.memory]),
                 median([m["Threads"] for m in peer.memory]))]
        print()
        print(f"medians of {args.runs} runs        {'brivane':>10} {'flameshot':>10} {'ours/flameshot':>15}")
        for label, a, b in rows:
            print(f"{label:28} {a:10.1f} {b:10.1f} {a / b:15.2f}")
        goal = [rows[0], rows[1], rows[2]]
        verdict = all(a / b <= 1.0 for _, a, b in goal)
        print(f"goal (start time, VmRSS and Pss ratios <= 1.00): {'met' if verdict else 'NOT met'}")
        print("(Pss and Uss fall when other processes map the same libraries; VmRSS does not.)")

        for label, ((rows_, count), threads) in breakdowns.items():
            print(f"\n{label}: largest of {count} mappings by Pss (kB), last run")
            print(f"  {'Pss':>7} {'Rss':>7} {'Private':>8}  file")
            for name, v in rows_:
                print(f"  {v['Pss:']:7} {v['Rss:']:7} {v['Private_Dirty:'] + v['Private_Clean:']:8}  {name}")
            print(f"{label}: threads " + ", ".join(f"{name} x{n}" if n > 1 else name for name, n in threads))
    finally:
        for program in programs:
            stop(program.proc)
        if screen is not None:
            screen.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt as stopped:
        sys.exit(f"interrupted ({stopped or 'SIGINT'}); everything started was ended")
