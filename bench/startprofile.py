"""Where start-up time and memory go: one start of the program and one of the bare Qt window
under strace (files opened, and of them the font files and Qt plugins), under perf (CPU
samples by library) and, after the window is up, their memory by mapping (/proc/PID/smaps)
and the shared objects they have loaded. Diagnostic figures: no verdicts."""

import collections
import os
import re
import subprocess
import tempfile
import time

import benchlib as B

SETTINGS_FILES = ("Config", "ConfigVGA", "Save")
FONT_SUFFIXES = (".ttf", ".ttc", ".otf", ".pfb", ".pcf", ".pcf.gz", ".otc")


def _argv(which, exe, folder):
    return [os.path.join(folder, "vantrelo")] if which == "vantrelo" else [B.tool("barewindow")]


def _opens(s, argv, cwd):
    out = tempfile.mktemp(prefix="vbench-strace-")
    # The program ends by SIGTERM from timeout 2 s after it was started; strace then ends.
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,open", "-o", out, "--",
                    "timeout", "-s", "TERM", "2", ] + argv, cwd=cwd, env=s.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    total = settings = failed = 0
    fonts = collections.Counter()
    plugins = collections.Counter()
    with open(out) as f:
        for line in f:
            m = re.search(r'open(?:at)?\(.*?"([^"]*)"', line)
            if not m:
                continue
            total += 1
            if " = -1 " in line:
                failed += 1
                continue
            path = m.group(1)
            if os.path.basename(path) in SETTINGS_FILES and os.path.dirname(path) == cwd:
                settings += 1
            # A font file opened more than once is parsed more than once.
            if path.endswith(FONT_SUFFIXES):
                fonts[os.path.basename(path)] += 1
            if "/plugins/" in path and path.endswith(".so"):
                plugins[path.split("/plugins/", 1)[1]] += 1
    os.unlink(out)
    return {"opens": total, "failed_opens": failed, "settings_file_opens": settings,
            "font_files": sorted(fonts.items()), "qt_plugins": sorted(plugins)}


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
    return {"total_kb": sum(rss.values()), "top": rss.most_common(10),
            "shared_objects": sorted(n for n in rss if ".so" in n), "rss_kb": dict(rss)}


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
    # What the program loads or holds that the bare window does not.
    ours, bare = res["vantrelo"]["memory"], res["bare"]["memory"]
    res["shared_objects_beyond_bare"] = sorted(set(ours["shared_objects"]) - set(bare["shared_objects"]))
    res["rss_over_bare_kb"] = sorted(
        ((n, kb - bare["rss_kb"].get(n, 0)) for n, kb in ours["rss_kb"].items()
         if kb - bare["rss_kb"].get(n, 0) >= 64), key=lambda nk: -nk[1])
    return res
