"""Where start-up time and memory go: one start of the program and one of the bare Qt window
under strace (files opened), under perf (CPU samples by library) and, after the window is up,
their memory by mapping (/proc/PID/smaps). Diagnostic figures: no verdicts."""

import collections
import os
import re
import subprocess
import tempfile
import time

import benchlib as B

SETTINGS_FILES = ("Config", "ConfigVGA", "Save")


def _argv(which, exe, folder):
    return [os.path.join(folder, "vantrelo")] if which == "vantrelo" else [B.tool("barewindow")]


def _opens(s, argv, cwd):
    out = tempfile.mktemp(prefix="vbench-strace-")
    # The program ends by SIGTERM from timeout 2 s after it was started; strace then ends.
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,open", "-o", out, "--",
                    "timeout", "-s", "TERM", "2", ] + argv, cwd=cwd, env=s.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    total = settings = failed = 0
    with open(out) as f:
        for line in f:
            m = re.search(r'open(?:at)?\(.*?"([^"]*)"', line)
            if not m:
                continue
            total += 1
            if " = -1 " in line:
                failed += 1
            if os.path.basename(m.group(1)) in SETTINGS_FILES and os.path.dirname(m.group(1)) == cwd:
                settings += 1
    os.unlink(out)
    return {"opens": total, "failed_opens": failed, "settings_file_opens": settings}


def _cpu_by_library(s, argv, cwd):
    data = tempfile.mktemp(prefix="vbench-perf-")
    subprocess.run(["perf", "record", "-q", "-F", "10000", "-o", data, "--",
                    "timeout", "-s", "TERM", "2"] + argv, cwd=cwd, env=s.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    rep = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children", "--sort",
                          "comm,dso", "-g", "none"], capture_output=True, text=True).stdout
    os.unlink(data)
    comm = os.path.basename(argv[0])[:15]
    shares = []
    for line in rep.splitlines():
        m = re.match(r"\s*([\d.]+)%\s+(\S+)\s+(\S+)", line)
        if m and m.group(2) == comm:
            shares.append((m.group(3), float(m.group(1))))
    return shares[:10]


def _memory_by_mapping(pid):
    rss = collections.Counter()
    name = "[anon]"
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = os.path.basename(parts[5]) if len(parts) > 5 else "[anon]"
            elif parts[0] == "Rss:":
                rss[name] += int(parts[1])
    return {"total_kb": sum(rss.values()), "top": rss.most_common(10)}


def bench_startprofile(exe, args):
    res = {}
    for which in ("vantrelo", "bare"):
        with B.Session() as s:
            pty = B.Pty()
            folder = B.program_folder(exe, pty.path, tab=0)
            r = {"files": _opens(s, _argv(which, exe, folder), folder)}
            try:
                r["cpu_by_library_pct"] = _cpu_by_library(s, _argv(which, exe, folder), folder)
            except (OSError, subprocess.SubprocessError) as e:
                r["cpu_by_library_pct"] = [("perf failed: %s" % e, 0.0)]
            p = subprocess.Popen(_argv(which, exe, folder), cwd=folder, env=s.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            s.procs.append(p)
            s.wait_window(p.pid)
            time.sleep(1.5)
            r["memory"] = _memory_by_mapping(p.pid)
            pty.close()
        res[which] = r
    return res
