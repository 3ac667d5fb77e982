#!/usr/bin/python3
"""Vantrelo benchmarks, measured on the wire: each one starts the program (and, where
asked, the comparison terminal) under its own Xvfb, drives it by XTEST and reads what it
sends on a pseudo-terminal. Results go to a JSON file per benchmark.

usage: vbench.py EXE OUTDIR NAME [--quick] [--minutes M]
NAME: blockswitch | blockswitch_tmpfs | scene | scene_tmpfs | patrol | hotkey | startup | monitor
      | blockswitch_diskload | scene_diskload | startup_hostile | settings_opens
"""

import json
import os
import statistics
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # keep bench/ free of build products
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as B  # noqa: E402
import settingsbench as SB  # noqa: E402

# Positions in the main window (1024 x 715 at the top left of a screen without a window
# manager), taken from a screenshot; the grid cells of a 16 x 16 grid are 60 x 31.
GRID_ORIGIN = (6, 157)
CELL = (60, 31)
BTN_MONITOR = (960, 77)    # btn2 "打开"
LOADV1 = (561, 223)        # "场景调用" scene 1
SLEEPTIME = (215, 211)     # the patrol interval edit
BTN_GOON = (782, 211)      # "执行方案"
INTERVAL_MS = 50


def cell_centre(c, r):
    return (GRID_ORIGIN[0] + c * CELL[0] + CELL[0] // 2, GRID_ORIGIN[1] + r * CELL[1] + CELL[1] // 2)


def start_program(s, folder):
    p = subprocess.Popen([os.path.join(folder, "vantrelo")], cwd=folder, env=s.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(p)
    wid = s.wait_window(p.pid)[0]
    time.sleep(1.0)  # let start-up finish (fonts, first paint)
    return p, wid


def cadence(starts, interval_ms):
    gaps = [(b - a) / 1e6 for a, b in zip(starts, starts[1:])]
    if not gaps:
        return {}
    dev = [abs(g - interval_ms) for g in gaps]
    return {"commands": len(starts), "mean_gap_ms": statistics.mean(gaps),
            "mean_error_pct": 100 * (statistics.mean(gaps) - interval_ms) / interval_ms,
            "max_dev_ms": max(dev), "p99_dev_ms": sorted(dev)[int(0.99 * (len(dev) - 1))],
            "total_s": (starts[-1] - starts[0]) / 1e9 + interval_ms / 1e3,
            "ideal_s": len(starts) * interval_ms / 1e3}


def wait_for_commands(rec, commands, timeout):
    end = time.time() + timeout
    last = b"".join(commands[-1:])
    while time.time() < end:
        data = rec.data()
        if data.endswith(last) and len(data) >= sum(len(c) for c in commands):
            return True
        time.sleep(0.05)
    return False


def bench_blockswitch(exe, args):
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0, base=args.get("base"))
        p, wid = start_program(s, folder)
        rec = B.WireRecorder(pty.master)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.5)
        x0, y0 = cell_centre(0, 0)
        x1, y1 = cell_centre(15, 15)
        s.drag(x0, y0, x1, y1)
        time.sleep(0.4)  # the input menu pops up at the pointer
        s.key("Down")
        t_choice = B.now()
        s.key("Return")
        commands = [b"1V%d" % n for n in range(1, 257)]
        ok = wait_for_commands(rec, commands, 40)
        time.sleep(0.3)
        rows = ping.stop()
        rec.stop()
        starts = B.command_starts(rec.chunks, commands)
        res = cadence(starts, INTERVAL_MS)
        res["complete"] = ok and len(starts) == 256
        res["choice_to_first_ms"] = (starts[0] - t_choice) / 1e6 if starts else None
        if starts:
            res["ui"] = B.ping_stats(rows, starts[0], starts[-1])
        pty.close()
        return res


def bench_scene(exe, args):
    scene = {"高清场景1": {"输出%d" % n: 2 for n in range(1, 257)}}
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=3, scenes=scene, base=args.get("base"))
        p, wid = start_program(s, folder)
        rec = B.WireRecorder(pty.master)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.5)
        s.move(*LOADV1)
        time.sleep(0.1)
        t_click = B.now()
        s.press()
        s.release()
        commands = [b"2V%d" % n for n in range(1, 257)]
        ok = wait_for_commands(rec, commands, 40)
        time.sleep(0.5)
        rows = ping.stop()
        rec.stop()
        starts = B.command_starts(rec.chunks, commands)
        res = cadence(starts, INTERVAL_MS)
        res["complete"] = ok and len(starts) == 256
        res["click_to_first_ms"] = (starts[0] - t_click) / 1e6 if starts else None
        if starts:
            res["ui"] = B.ping_stats(rows, starts[0], starts[-1])
        pty.close()
        return res


def bench_patrol(exe, args):
    minutes = args.get("minutes", 1.0)
    patrol_interval = 100
    lines = 8
    period_ms = lines * 80 + patrol_interval  # one step: 8 x (80 ms + send), then the interval
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=2)
        p, wid = start_program(s, folder)
        # The interval is typed into SleepTime (it is read from Config only by "调用方案").
        s.focus(wid)
        s.click(*SLEEPTIME)
        s.key("End")
        for _ in range(8):
            s.key("BackSpace")
        for ch in str(patrol_interval):
            s.key(ch)
        time.sleep(0.2)
        rec = B.WireRecorder(pty.master)
        rss0 = B.proc_status_kb(p.pid, "VmRSS")
        s.click(*BTN_GOON)
        time.sleep(2.0)
        rss_start = B.proc_status_kb(p.pid, "VmRSS")
        samples = [(0.0, rss_start)]
        t_end = time.time() + minutes * 60
        while time.time() < t_end:
            time.sleep(min(10, max(0, t_end - time.time())))
            samples.append((minutes * 60 - (t_end - time.time()), B.proc_status_kb(p.pid, "VmRSS")))
        rss_end = B.proc_status_kb(p.pid, "VmRSS")
        s.click(*BTN_GOON)
        time.sleep(1.5)
        rec.stop()
        step1 = [b"%dV%d" % (2 * i + 1, i + 1) for i in range(lines)]
        step2 = [b"%dV%d" % (2 * i + 2, i + 1) for i in range(lines)]
        n_steps = int(minutes * 60 * 1000 / period_ms) + 50
        expected = []
        for k in range(n_steps):
            expected += step1 if k % 2 == 0 else step2
        starts = B.command_starts(rec.chunks, expected)
        steps = starts[::lines]
        res = {"minutes": minutes, "interval_ms": patrol_interval, "ideal_step_ms": period_ms,
               "steps": len(steps), "commands": len(starts),
               "rss_before_kb": rss0, "rss_start_kb": rss_start, "rss_end_kb": rss_end,
               "rss_samples": samples}
        if len(steps) > 2:
            drift = [(t - steps[0]) / 1e6 - k * period_ms for k, t in enumerate(steps)]
            periods = [(b - a) / 1e6 for a, b in zip(steps, steps[1:])]
            inner = [(b - a) / 1e6 for k in range(len(steps))
                     for a, b in zip(starts[k * lines:(k + 1) * lines - 1],
                                     starts[k * lines + 1:(k + 1) * lines])]
            span_min = (steps[-1] - steps[0]) / 60e9
            res.update({"final_drift_ms": drift[-1], "max_abs_drift_ms": max(abs(d) for d in drift),
                        "drift_ms_per_min": drift[-1] / span_min if span_min else None,
                        "mean_step_ms": statistics.mean(periods),
                        "max_step_dev_ms": max(abs(x - period_ms) for x in periods),
                        "p99_step_dev_ms": percentile([abs(x - period_ms) for x in periods], 0.99),
                        "mean_cmd_gap_ms": statistics.mean(inner) if inner else None,
                        "max_cmd_gap_dev_ms": max(abs(x - 80) for x in inner) if inner else None})
        pty.close()
        return res


def percentile(xs, q):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(q * (len(xs) - 1))))]


def bench_hotkey(exe, args):
    count = args.get("count", 600)
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=1)
        p, wid = start_program(s, folder)
        out = os.path.join(folder, "hotkey.txt")
        subprocess.run([B.tool("hotkey"), "program", str(pty.master), str(count), out],
                       env=s.env, pass_fds=[pty.master], check=True)
        prog = [int(x) / 1e6 for x in open(out)]
        bare_out = os.path.join(folder, "bare.txt")
        subprocess.run([B.tool("hotkey"), "bare", str(count), bare_out], env=s.env, check=True)
        bare = [int(x) / 1e6 for x in open(bare_out)]
        pty.close()
        return {"presses": len(prog),
                "median_ms": statistics.median(prog), "p99_ms": percentile(prog, 0.99),
                "max_ms": max(prog),
                "bare_presses": len(bare), "bare_median_ms": statistics.median(bare),
                "bare_p99_ms": percentile(bare, 0.99)}


# --- the comparison terminal ---------------------------------------------------------

def cutecom_conf(s, port):
    d = os.path.join(s.home, ".config", "CuteCom")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "CuteCom5.conf"), "w") as f:
        f.write("[sessions]\n1\\BaudRate=9600\n1\\DataBits=8\n1\\Device=%s\n"
                "1\\FlowControl=0\n1\\OpenMode=3\n1\\Parity=0\n1\\StopBits=1\n"
                "1\\autoReconnect=false\n1\\name=Default\n1\\showCtrlCharacters=false\n"
                "1\\showTimestamp=false\nsize=1\n" % port)


def cutecom_env(s):
    env = dict(s.env)
    env["LD_PRELOAD"] = B.tool("ptyshim.so")
    return env


def holds_port(pid, path):
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def start_cutecom(s, pty, hex_view):
    cutecom_conf(s, pty.path)
    p = subprocess.Popen(["cutecom"], env=cutecom_env(s), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    s.procs.append(p)
    wid = s.wait_window(p.pid)[0]
    time.sleep(1.0)
    x, y, w, h = s.geometry(wid)
    s.move(x + w // 2, y + h // 2)
    s.focus(wid)
    if hex_view:
        s.key("x", mods=["Alt_L"])
        time.sleep(0.2)
    s.key("o", mods=["Alt_L"])
    end = time.time() + 5
    while time.time() < end and not holds_port(p.pid, pty.path):
        time.sleep(0.05)
    if not holds_port(p.pid, pty.path):
        raise RuntimeError("cutecom did not open %s" % pty.path)
    time.sleep(0.5)
    return p, wid


# --- start-up --------------------------------------------------------------------------

def startwatch(s, argv, env, cwd=None):
    out = subprocess.run([B.tool("startwatch"), "1500", "--"] + argv, env=env, cwd=cwd,
                         capture_output=True, text=True)
    f = out.stdout.split()
    if out.returncode != 0 or len(f) != 5:
        raise RuntimeError("startwatch failed: %s %s" % (out.stdout, out.stderr))
    pid = int(f[4])
    s.procs.append(pid)
    return {"map_ms": int(f[0]) / 1e6, "paint_ms": int(f[1]) / 1e6, "hwm_kb": int(f[2])}


def bench_startup(exe, args):
    runs = args.get("runs", 10)
    ours, theirs = [], []
    for i in range(runs + 1):  # the first round warms the font and file caches
        for which in ("vantrelo", "cutecom"):
            with B.Session() as s:
                pty = B.Pty()
                if which == "vantrelo":
                    folder = B.program_folder(exe, pty.path, tab=0)
                    r = startwatch(s, [os.path.join(folder, "vantrelo")], s.env, cwd=folder)
                else:
                    cutecom_conf(s, pty.path)
                    r = startwatch(s, ["cutecom"], cutecom_env(s))
                pty.close()
            if i:
                (ours if which == "vantrelo" else theirs).append(r)

    def summary(rs):
        return {k: statistics.median(r[k] for r in rs) for k in ("map_ms", "paint_ms", "hwm_kb")}
    res = {"runs": runs, "vantrelo": summary(ours), "cutecom": summary(theirs),
           "vantrelo_all": ours, "cutecom_all": theirs}
    res["ratio_map"] = res["vantrelo"]["map_ms"] / res["cutecom"]["map_ms"]
    res["ratio_paint"] = res["vantrelo"]["paint_ms"] / res["cutecom"]["paint_ms"]
    res["ratio_hwm"] = res["vantrelo"]["hwm_kb"] / res["cutecom"]["hwm_kb"]
    return res


# --- line monitor ----------------------------------------------------------------------

def all_received(pty, pid, rchar0, nbytes):
    return pty.pending_in_slave() == 0 and B.proc_rchar(pid) - rchar0 >= nbytes


def shown_at(rows, t1):
    """When the UI answered the first ping sent once every byte had been read: the display
    work still queued by then is done. (At most one ping period late.)"""
    for sent, got in rows:
        if sent >= t1 and got:
            return got
    return None


def feed(s, pty, pid, nbytes, wid, timeout=600):
    """Pushes nbytes into the pty as fast as the reader takes them; returns the figures."""
    block = bytes(range(256)) * 16
    ping = B.Pinger(s, wid, 20) if wid else None
    time.sleep(0.3)
    rss0 = B.proc_status_kb(pid, "VmRSS")
    rchar0 = B.proc_rchar(pid)
    done_writing = threading.Event()

    def writer():
        left = nbytes
        while left > 0:
            k = os.write(pty.master, block[:min(left, len(block))])
            left -= k
        done_writing.set()

    t0 = B.now()
    threading.Thread(target=writer, daemon=True).start()
    peak_rss = rss0
    complete = False
    last_mem = 0
    while (B.now() - t0) / 1e9 < timeout:
        if done_writing.is_set() and all_received(pty, pid, rchar0, nbytes):
            complete = True
            break
        if B.now() - last_mem > 100e6:
            peak_rss = max(peak_rss, B.proc_status_kb(pid, "VmRSS"))
            last_mem = B.now()
        time.sleep(0.001)
    t1 = B.now()
    res = {"bytes": nbytes, "complete": complete, "read_seconds": (t1 - t0) / 1e9}
    t_shown = t1
    if ping:
        time.sleep(1.0)
        rows = ping.stop()
        res["ui"] = B.ping_stats(rows, t0, t1)
        t_shown = shown_at(rows, t1) or t1
    res["shown_seconds"] = (t_shown - t0) / 1e9
    res["rate_Bps"] = nbytes / res["shown_seconds"]
    rss1 = B.proc_status_kb(pid, "VmRSS")
    res.update({"rss_before_kb": rss0, "rss_after_kb": rss1, "rss_peak_kb": max(peak_rss, rss1),
                "kb_per_mb": (max(peak_rss, rss1) - rss0) / (nbytes / 2**20)})
    return res


def sweep(s, pty, pid, wid, seconds=2.5):
    """Paced feeds at doubling rates: the highest rate the display keeps up with while the UI
    still answers every ping within 50 ms."""
    block = bytes(range(256)) * 16
    steps = []
    best = 0
    rate = 4 * 1024
    while rate <= 16 * 2**20:  # beyond this the paced writer itself is the limit
        nblocks = max(4, int(rate * seconds / len(block)))
        rchar0 = B.proc_rchar(pid)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.1)
        t0 = B.now()
        for i in range(nblocks):
            due = t0 + int(i * len(block) * 1e9 / rate)
            while B.now() < due:
                time.sleep(max(0, (due - B.now()) / 1e9))
            os.write(pty.master, block)
        t_written = B.now()
        while not all_received(pty, pid, rchar0, nblocks * len(block)) and B.now() - t_written < 30e9:
            time.sleep(0.001)
        t1 = B.now()
        time.sleep(0.5)
        rows = ping.stop()
        t_shown = shown_at(rows, t1) or t1
        ui = B.ping_stats(rows, t0, t1)
        ideal = nblocks * len(block) / rate
        lag = (t_shown - t0) / 1e9 - ideal
        ok = ui["max"] <= 50 and lag <= 0.25
        steps.append({"rate_Bps": rate, "ui_max_ms": ui["max"], "lag_s": lag, "ok": ok})
        if not ok:
            break
        best = rate
        rate *= 2
    return {"best_Bps": best, "steps": steps}


def bench_monitor(exe, args):
    sizes = args.get("sizes", [1 << 20, 10 << 20])
    res = {}
    for n in sizes:
        mb = "%dMB" % (n >> 20)
        with B.Session() as s:
            pty = B.Pty()
            folder = B.program_folder(exe, pty.path, tab=0)
            p, wid = start_program(s, folder)
            s.click(*BTN_MONITOR)
            mon = s.wait_window(p.pid, exclude=[wid])[0]
            time.sleep(0.8)
            res["vantrelo_" + mb] = feed(s, pty, p.pid, n, mon)
            if n == sizes[0]:
                res["sweep_vantrelo"] = sweep(s, pty, p.pid, mon)
            pty.close()
        with B.Session() as s:
            pty = B.Pty()
            p, wid = start_cutecom(s, pty, hex_view=True)
            res["cutecom_" + mb] = feed(s, pty, p.pid, n, wid)
            if n == sizes[0]:
                res["sweep_cutecom"] = sweep(s, pty, p.pid, wid)
            pty.close()
        pty = B.Pty()
        cat = subprocess.Popen(["cat", pty.path], stdout=subprocess.DEVNULL)
        time.sleep(0.3)
        res["cat_" + mb] = feed(None, pty, cat.pid, n, None)
        B.kill(cat)
        pty.close()
        res["ratio_" + mb] = res["vantrelo_" + mb]["rate_Bps"] / res["cutecom_" + mb]["rate_Bps"]
    return res


def repeated(fn):
    """Runs a cadence benchmark several times (each in a fresh X server and program) and
    keeps the run with the median mean spacing, with the spread of all runs beside it."""
    def run(exe, args):
        n = args.get("repeat", 3)
        results = [fn(exe, args) for _ in range(n)]
        results.sort(key=lambda r: r.get("mean_gap_ms", float("inf")))
        res = dict(results[len(results) // 2])
        res["repeat"] = [{k: r.get(k) for k in ("mean_gap_ms", "max_dev_ms", "complete")}
                         | {"ui_max_ms": r.get("ui", {}).get("max")} for r in results]
        return res
    return run


def bench_scene_tmpfs(exe, args):
    """The scene recall again with the settings files on tmpfs, where a file write costs no
    disk flush: the difference to "scene" is what the flushes cost the cadence."""
    return bench_scene(exe, dict(args, base="/dev/shm"))


def bench_blockswitch_tmpfs(exe, args):
    """The block switch with the settings files on tmpfs (see bench_scene_tmpfs)."""
    return bench_blockswitch(exe, dict(args, base="/dev/shm"))


BENCHES = {"blockswitch": repeated(bench_blockswitch),
           "blockswitch_tmpfs": repeated(bench_blockswitch_tmpfs), "scene": repeated(bench_scene),
           "scene_tmpfs": repeated(bench_scene_tmpfs), "patrol": bench_patrol,
           "hotkey": bench_hotkey, "startup": bench_startup, "monitor": bench_monitor}
BENCHES.update({
    "blockswitch_diskload": SB.under_disk_load(bench_blockswitch),
    "scene_diskload": SB.under_disk_load(bench_scene),
    "startup_hostile": lambda exe, args: SB.bench_startup_hostile(exe, args, startwatch),
    "settings_opens": SB.bench_settings_opens})


def main():
    if len(sys.argv) < 4 or sys.argv[3] not in BENCHES:
        print(__doc__)
        return 2
    exe, outdir, name = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    args = {}
    rest = sys.argv[4:]
    if "--minutes" in rest:
        args["minutes"] = float(rest[rest.index("--minutes") + 1])
    if "--mb" in rest:
        args["sizes"] = [int(x) << 20 for x in rest[rest.index("--mb") + 1].split(",")]
    if "--quick" in rest:
        args.setdefault("minutes", 1.0)
        args["runs"] = 5
        args["repeat"] = 1
    B.build_tools()
    os.makedirs(outdir, exist_ok=True)
    t = time.time()
    load_before = os.getloadavg()[0]
    res = BENCHES[name](exe, args)
    res["loadavg"] = [load_before, os.getloadavg()[0]]
    res["wall_s"] = time.time() - t
    res["date"] = time.strftime("%Y-%m-%d %H:%M:%S")
    with open(os.path.join(outdir, name + ".json"), "w") as f:
        json.dump(res, f, indent=1, ensure_ascii=False)
    print(json.dumps({k: v for k, v in res.items() if not k.endswith("_all") and k != "rss_samples"},
                     indent=1, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
