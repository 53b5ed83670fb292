"""Small helpers shared by the benchmarks that run programs on a private X server."""

import os
import time


def free_display(first):
    """A display number from `first` on that no X server uses (spread by process id)."""
    for n in range(first + os.getpid() % 100, first + 500):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display number")


def wait_for(condition, timeout, step=0.01):
    """Polls `condition` every `step` seconds until it holds or `timeout` seconds pass."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()
