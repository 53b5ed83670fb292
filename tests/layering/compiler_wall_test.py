#!/usr/bin/env python3
"""The build itself refuses an include against the layer directions.

For each layer, a one-line file that includes a header of every layer (in both spellings) goes
through the preprocessor with the flags the build gives that layer's own sources; it must find the
header exactly when check_includes.sh allows the direction. With tests/ given, the tests of each
layer are held to the same directions, and the test helpers of tests/support/<layer>/ are seen only
by the tests that may use that layer (never by the program).

Usage: compiler_wall_test.py <compile_commands.json> <source root> [tests root]
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

LAYERS = ["logger", "platform", "services", "ui", "actions", "markdown", "account", "capture", "app"]
# Support library -> the include folder a layer must be allowed to use it (None: any test).
SUPPORT_NEEDS = {"common": None, "logger": "brivane", "servers": "services"}


def allowed(check, layer):
    out = subprocess.run(["bash", str(check), "--allowed", layer], check=True, capture_output=True, text=True)
    return set(out.stdout.split())


def planted_headers(src):
    """layer -> (first folder of its includes, one real header to include)."""
    headers = {}
    for layer in LAYERS:
        if layer == "logger":
            found = sorted((src / "logger/include/brivane/logger").glob("*.h"))
            headers[layer] = ("brivane", f"brivane/logger/{found[0].name}")
        else:
            found = sorted((src / layer).glob("*.h"))
            headers[layer] = (layer, f"{layer}/{found[0].name}")
    # The logger's internals are its own.
    internals = sorted((src / "logger/detail").glob("*.h"))
    if internals:
        headers["logger_detail"] = ("detail", f"detail/{internals[0].name}")
    headers["BuildInfo"] = ("BuildInfo.h", "BuildInfo.h")
    return headers


def preprocess_command(entry, planted):
    words = shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = True
        elif word == entry["file"]:
            continue
        else:
            kept.append(word)
    return kept + ["-E", "-o", os.devnull, str(planted)]


def main():
    commands = json.loads(Path(sys.argv[1]).read_text())
    src = Path(sys.argv[2]).resolve()
    tests = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    check = Path(__file__).resolve().parent / "check_includes.sh"
    headers = planted_headers(src)

    # One compile command per (place, layer): a source of the layer, and one of its tests.
    samples = {}
    for entry in commands:
        path = Path(entry["file"]).resolve()
        for root, place in ((src, "src"), (tests, "tests")):
            if root is None or not path.is_relative_to(root):
                continue
            layer = path.relative_to(root).parts[0]
            if layer in LAYERS and len(path.relative_to(root).parts) == 2:
                samples.setdefault((place, layer), entry)
    missing = [layer for layer in LAYERS if ("src", layer) not in samples]
    if missing:
        print(f"no compile command for the sources of: {', '.join(missing)}")
        return 1

    # The tests' helpers: tests/support/<library>/, seen by the tests of the layers that may use the
    # layer the library stands for (common: every test); never by the program.
    support = {}
    if tests is not None:
        for folder in sorted(p for p in (tests / "support").iterdir() if p.is_dir()):
            found = sorted(folder.glob("*.h"))
            if found:
                support[folder.name] = (SUPPORT_NEEDS.get(folder.name, folder.name), f"support/{found[0].name}")

    work = Path(tempfile.mkdtemp())
    jobs = []
    for (place, layer), entry in sorted(samples.items()):
        ok = allowed(check, layer)
        planted_here = [(name, first in ok, header) for name, (first, header) in headers.items()]
        # (The logger's tests are plain C++ like the logger: the Qt helpers are not theirs.)
        sees_support = place == "tests" and layer != "logger"
        planted_here += [(f"support_{name}", sees_support and (needs is None or needs in ok), header)
                         for name, (needs, header) in support.items()]
        for target, want, header in planted_here:
            for spelled in (f'"{header}"', f"<{header}>"):
                planted = work / f"{place}_{layer}_{target}_{len(jobs)}.cpp"
                planted.write_text(f"#include {spelled}\n")
                jobs.append((place, layer, spelled, want, entry, planted))

    def run(job):
        place, layer, spelled, want, entry, planted = job
        done = subprocess.run(preprocess_command(entry, planted), cwd=entry["directory"], capture_output=True,
                              text=True)
        found = done.returncode == 0
        if found == want:
            return None
        if want:
            return f"{place}/{layer}: {spelled} should build but fails:\n{done.stderr[:2000]}"
        return f"{place}/{layer}: {spelled} builds, but {layer} may not use it"

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        faults = [f for f in pool.map(run, jobs) if f]
    for path in work.iterdir():
        path.unlink()
    work.rmdir()
    for fault in faults:
        print(fault)
    print(f"{len(jobs)} planted includes, {len(faults)} against the directions")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
