"""Benchmarks of the settings files: the block switch and the scene recall while another
process keeps the same disk busy, start-up with a huge line or value in Config, and the
number of times start-up opens a settings file. Hooked into vbench.py's table of benchmarks.

- disk load: a child process writes 1 MiB and calls fdatasync in a loop, in a file beside
  the program's settings folder (same file system), from before the program starts until the
  measured operation has ended. Each of the 3 runs has its own loader, X server and program;
  "worst" keeps the worst mean spacing error, deviation and UI stall over the runs.
- hostile start-up: Config holds a 10 MB line without '=' (or a key with a 10 MB value); the
  time is exec to the main window mapped (startwatch), median of the rounds.
- opens: the program is started under strace (openat, open) and stopped 2 s after its window
  is mapped; every open of Config, ConfigVGA or Save counts.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import benchlib as B

LOADER = r"""
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
block = os.urandom(1024 * 1024)
n = 0
while True:
    os.pwrite(fd, block, (n % 64) * len(block))
    os.fdatasync(fd)
    n += 1
"""


class DiskLoad:
    """A writer doing fdatasync in a loop on the file system of `folder`."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "vbench-diskload.bin")

    def __enter__(self):
        self.proc = subprocess.Popen([sys.executable, "-c", LOADER, self.path])
        time.sleep(0.3)
        return self

    def __exit__(self, *a):
        self.proc.kill()
        self.proc.wait()
        try:
            os.unlink(self.path)
        except OSError:
            pass


def under_disk_load(bench, runs=3):
    """Runs a cadence benchmark `runs` times, each with the disk loaded, and keeps the worst."""
    def run(exe, args):
        results = []
        for _ in range(args.get("repeat", runs)):
            base = tempfile.mkdtemp(prefix="vbench-disk-")
            try:
                with DiskLoad(base):
                    results.append(bench(exe, dict(args, base=base)))
            finally:
                shutil.rmtree(base, True)
        res = {"runs": results}
        res["worst"] = {
            "mean_error_pct": max(abs(r.get("mean_gap_ms", 1e9) - 50) / 50 * 100 for r in results),
            "max_dev_ms": max(r.get("max_dev_ms", 1e9) for r in results),
            "ui_max_ms": max(r.get("ui", {}).get("max", 1e9) for r in results),
            "complete": all(r.get("complete") for r in results),
        }
        res["mean_gap_ms_all"] = [r.get("mean_gap_ms") for r in results]
        return res
    return run


def hostile_folder(exe, pty, kind):
    folder = B.program_folder(exe, pty.path, tab=0)
    big = b"x" * (10 << 20)
    with open(os.path.join(folder, "Config"), "ab") as f:
        if kind == "line":
            f.write(b"\r\n" + big + b"\r\n")
        else:
            f.write(b"\r\n[\xb4\xf3]\r\nk=" + big + b"\r\n")
    return folder


def bench_startup_hostile(exe, args, startwatch):
    rounds = args.get("runs", 5)
    res = {}
    for kind in ("line", "value"):
        times = []
        for i in range(rounds + 1):  # the first round warms the caches
            with B.Session() as s:
                pty = B.Pty()
                folder = hostile_folder(exe, pty, kind)
                r = startwatch(s, [os.path.join(folder, "vantrelo")], s.env, cwd=folder)
                pty.close()
            if i:
                times.append(r["map_ms"])
        res[kind] = {"map_ms": statistics.median(times), "all": times}
    return res


SETTINGS = re.compile(r'open(?:at)?\(.*"([^"]*/(?:Config|ConfigVGA|Save))"')


def traced_child(pid, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                kids = f.read().split()
            # Once the child runs the program itself, not strace's own fork.
            if kids and os.readlink("/proc/%s/exe" % kids[0]).endswith("vantrelo"):
                return int(kids[0])
        except OSError:
            pass
        time.sleep(0.02)
    raise RuntimeError("strace started no program")


def bench_settings_opens(exe, args):
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0)
        trace = os.path.join(folder, "strace.txt")
        p = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=openat,open", "-o", trace,
                              os.path.join(folder, "vantrelo")], cwd=folder, env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.procs.append(p)
        s.wait_window(traced_child(p.pid), timeout=60)
        time.sleep(2)
        B.kill(p)
        pty.close()
        counts = {}
        with open(trace, errors="replace") as f:
            for line in f:
                m = SETTINGS.search(line)
                if m:
                    name = os.path.basename(m.group(1))
                    counts[name] = counts.get(name, 0) + 1
    return {"opens": counts, "total": sum(counts.values())}
