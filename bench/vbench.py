#!/usr/bin/python3
"""Vantrelo benchmarks, measured on the wire: each one starts the program (and, where
asked, the comparison terminal) under its own Xvfb, drives it by XTEST and reads what it
sends on a pseudo-terminal. Results go to a JSON file per benchmark.

usage: vbench.py EXE OUTDIR NAME [--quick] [--minutes M] [--mb 1,10] [--repeat N]
NAME: blockswitch | blockswitch_tmpfs | scene | scene_tmpfs | cellcost | patrol | patrolplan |
      hotkey | startup | startprofile | monitor | blockswitch_diskload | scene_diskload |
      startup_hostile | settings_opens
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
import startprofile  # noqa: E402
import settingsbench as SB  # noqa: E402

# Positions in the main window (1024 x 715 at the top left of a screen without a window
# manager), taken from a screenshot; the grid cells of a 16 x 16 grid are 60 x 31.
GRID_ORIGIN = (6, 157)
CELL = (60, 31)
BTN_MONITOR = (960, 77)    # btn2 "打开"
LOADV1 = (561, 223)        # "场景调用" scene 1
SLEEPTIME = (215, 211)     # the patrol interval edit
BTN_GOON = (782, 211)      # "执行方案"
BTN_LOAD = (958, 211)      # "调用方案"
INTERVAL_MS = 50


def cell_centre(c, r, side=16):
    """The centre of cell (c, r) of a side x side grid (the window gives a cell the grid's
    width / side - 3 by its height / side - 3)."""
    w, h = (CELL[0] + 3) * 16 // side - 3, (CELL[1] + 3) * 16 // side - 3
    return (GRID_ORIGIN[0] + c * w + w // 2, GRID_ORIGIN[1] + r * h + h // 2)


def start_window(s, argv, cwd=None):
    """Starts a program in the session and waits for its window; returns it and the window."""
    p = subprocess.Popen(argv, cwd=cwd, env=s.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    s.procs.append(p)
    wid = s.wait_window(p.pid)[0]
    time.sleep(1.0)  # let start-up finish (fonts, first paint)
    return p, wid


def start_program(s, folder):
    return start_window(s, [os.path.join(folder, "vantrelo")], folder)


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


def open_input_menu(s, side, grid=16):
    """Drags the block of side x side cells from the top left cell of a grid x grid grid and
    moves to input 1 in the menu that opens."""
    x0, y0 = cell_centre(0, 0, grid)
    x1, y1 = cell_centre(side - 1, side - 1, grid)
    s.drag(x0, y0, x1, y1)
    time.sleep(0.4)  # the input menu pops up at the pointer
    s.key("Down")


def switch_block(s, side, grid=16):
    """The block of open_input_menu switched to input 1; returns the time of the choice and
    the commands it sends."""
    open_input_menu(s, side, grid)
    t_choice = B.now()
    s.key("Return")
    return t_choice, [b"1V%d" % (r * grid + c + 1) for r in range(side) for c in range(side)]


def choose_nothing(s, side):
    """The drag and menu of a switch of the whole side x side grid, the menu closed by Esc: a
    switch's work before its first cell."""
    open_input_menu(s, side, side)
    s.key("Escape")


def bench_blockswitch(exe, args):
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=0, base=args.get("base"))
        p, wid = start_program(s, folder)
        rec = B.WireRecorder(pty.master)
        ping = B.Pinger(s, wid, 20)
        time.sleep(0.5)
        t_choice, commands = switch_block(s, 16)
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


def bench_cellcost(exe, args):
    """Program CPU time (all threads) per switched cell when the whole grid is switched, for
    grids of 4 x 4, 8 x 8 and 16 x 16 at 50 ms, each in its own program: the work of a cell
    must not grow with the number of cells. Each size spans 256 cells (the 4 x 4 block is
    switched 16 times, the 8 x 8 one 4 times), so that no size is decided by the noise of a
    few switches. One switch of the whole grid before the measured ones is not counted: the
    first opening of the input menu makes its 256 items, work done once and not per cell.
    After the switches, the same drag and menu closed by Esc, without a choice, are measured
    on their own (a diagnostic): what a switch costs before its first cell."""
    res = {}
    for side, reps in ((4, 16), (8, 4), (16, 1)):
        with B.Session() as s:
            pty = B.Pty()
            folder = B.program_folder(exe, pty.path, tab=0, columns_index=side - 2,
                                      rows_index=side - 2, base=args.get("base"))
            p, wid = start_program(s, folder)
            rec = B.WireRecorder(pty.master)
            complete = wait_for_commands(rec, switch_block(s, side, side)[1], 40)
            time.sleep(0.3)
            rec.stop()
            cpu = 0.0
            for _ in range(reps):
                rec = B.WireRecorder(pty.master)
                time.sleep(0.3)
                c0 = B.proc_cpu_s(p.pid)
                t_choice, commands = switch_block(s, side, side)
                complete &= wait_for_commands(rec, commands, 40)
                time.sleep(0.3)  # the last cell's queued work
                cpu += B.proc_cpu_s(p.pid) - c0
                rec.stop()
            rec = B.WireRecorder(pty.master)
            per_switch = drag_and_menu_cpu_ms(s, p.pid, side)
            rec.stop()
            complete &= not rec.data()  # a menu closed by Esc sends nothing
            pty.close()
        cells = side * side * reps
        bare = bare_drag_and_menu(side)
        res["cells_%d" % (side * side)] = {
            "cells": cells, "cpu_s": cpu, "cpu_ms_per_cell": 1000 * cpu / cells,
            "cpu_ms_per_switch": 1000 * cpu / reps, "cells_per_switch": side * side,
            "cpu_ms_drag_and_menu": per_switch,
            "cpu_ms_per_cell_beyond_drag_and_menu": (1000 * cpu / reps - per_switch) / (side * side),
            "bare_cpu_ms_drag_and_menu": bare, "complete": complete}
    per = [v["cpu_ms_per_cell"] for v in res.values()]
    res["spread"] = max(per) / min(per) if min(per) > 0 else float("inf")
    res.update(switch_cost_split([res["cells_%d" % (k * k)] for k in (4, 8, 16)]))
    return res


def drag_and_menu_cpu_ms(s, pid, side, probes=4):
    """Program CPU per choose_nothing, the mean of `probes` of them."""
    cpu = 0.0
    for _ in range(probes):
        time.sleep(0.3)
        c0 = B.proc_cpu_s(pid)
        choose_nothing(s, side)
        time.sleep(0.3)
        cpu += B.proc_cpu_s(pid) - c0
    return 1000 * cpu / probes


def bare_drag_and_menu(side):
    """drag_and_menu_cpu_ms of the plain Qt table and menu (baremenu.cpp), after one
    unmeasured that makes the menu's window: the limit of that part."""
    with B.Session() as s:
        p, _ = start_window(s, [B.tool("baremenu"), str(side)])
        choose_nothing(s, side)
        return drag_and_menu_cpu_ms(s, p.pid, side)


def switch_cost_split(sizes):
    """A diagnostic, not a verdict: the least-squares line through the CPU per switch of the
    grid sizes, split into the part every switch costs whatever its cells (the drag, the
    input menu, the progress line) and the part each cell adds."""
    xs = [v["cells_per_switch"] for v in sizes]
    ys = [v["cpu_ms_per_switch"] for v in sizes]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    per_cell = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0
    return {"ms_per_switch_fixed": my - per_cell * mx, "ms_per_cell_marginal": per_cell}


def write_plan(path, lines):
    """A patrol plan of `lines` lines "a,b>o" (inputs 1..9, outputs 1..256), LF ends."""
    with open(path, "w") as f:
        for k in range(lines):
            f.write("%d,%d>%d\n" % (k % 9 + 1, (k + 4) % 9 + 1, k % 256 + 1))
    return os.path.getsize(path)


def bench_patrolplan(exe, args):
    """Loads a plan of 100 000 lines with "调用方案" (typing the path into the file dialog)
    and starts it with "执行方案": the longest UI stall of each and the memory after."""
    lines = args.get("plan_lines", 100000)
    with B.Session() as s:
        pty = B.Pty()
        folder = B.program_folder(exe, pty.path, tab=2)
        plan = os.path.join(folder, "plan.TXT")
        size = write_plan(plan, lines)
        p, wid = start_program(s, folder)
        s.focus(wid)
        time.sleep(0.5)
        rss_idle = B.proc_status_kb(p.pid, "VmRSS")
        s.click(*BTN_LOAD)
        dialog = s.wait_window(p.pid, exclude=[wid])[0]
        time.sleep(0.8)
        s.focus(dialog)
        # The file-name edit has the focus in the dialog; the whole path goes in at once.
        subprocess.run(["xdotool", "type", "--delay", "0", plan], env=s.env, check=True)
        time.sleep(0.3)
        ping = B.Pinger(s, wid, 5)
        time.sleep(0.2)
        t_load = B.now()
        s.key("Return")
        time.sleep(3.0)
        t_loaded = B.now()
        rss_loaded = B.proc_status_kb(p.pid, "VmRSS")
        rec = B.WireRecorder(pty.master)
        t_start = B.now()
        s.click(*BTN_GOON)
        time.sleep(3.0)
        t_started = B.now()
        rows = ping.stop()
        rss_started = B.proc_status_kb(p.pid, "VmRSS")
        rec.stop()
        sent = len(rec.data())
        s.click(*BTN_GOON)
        time.sleep(0.5)
        pty.close()
        limit_kb = rss_idle + 4 * size / 1024
        return {"plan_lines": lines, "plan_bytes": size, "rss_idle_kb": rss_idle,
                "rss_loaded_kb": rss_loaded, "rss_started_kb": rss_started,
                "rss_limit_kb": limit_kb, "load_ui": B.ping_stats(rows, t_load, t_loaded),
                "start_ui": B.ping_stats(rows, t_start, t_started), "bytes_sent": sent}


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


def bench_hotkey_repeated(exe, args):
    n = args.get("repeat", 3)
    runs = [bench_hotkey(exe, args) for _ in range(n)]
    worst = dict(max(runs, key=lambda r: r["p99_ms"]))
    worst["runs"] = runs
    worst["worst_median_ms"] = max(r["median_ms"] for r in runs)
    worst["worst_p99_ms"] = max(r["p99_ms"] for r in runs)
    return worst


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


PROGRAMS = ("vantrelo", "cutecom", "cutecom_nogl", "bare", "bare_chinese")


def start_one(which, exe):
    """One start of one program in its own X server: the start-up figures."""
    with B.Session() as s:
        pty = B.Pty()
        if which == "vantrelo":
            folder = B.program_folder(exe, pty.path, tab=0)
            r = startwatch(s, [os.path.join(folder, "vantrelo")], s.env, cwd=folder)
        elif which == "bare":
            r = startwatch(s, [B.tool("barewindow")], s.env)
        elif which == "bare_chinese":
            r = startwatch(s, [B.tool("barewindow"), "chinese"], s.env)
        else:
            cutecom_conf(s, pty.path)
            env = cutecom_env(s)
            if which == "cutecom_nogl":
                # Without it Qt's xcb plugin loads Mesa's OpenGL (software, under Xvfb).
                env["QT_XCB_GL_INTEGRATION"] = "none"
            r = startwatch(s, ["cutecom"], env)
        pty.close()
    return r


def bench_startup(exe, args):
    """Rounds of one start of each program; the order turns by one program every round, so
    no program always comes first (cold) or last. A first round warms the caches and is not
    counted. Repeated `repeat` times: the verdicts take the worst repeat."""
    runs = args.get("runs", 8)
    repeat = args.get("repeat", 3)
    all_runs = {w: [] for w in PROGRAMS}
    repeats = []
    for which in PROGRAMS:
        start_one(which, exe)
    rnd = 0
    for _ in range(repeat):
        got = {w: [] for w in PROGRAMS}
        for _ in range(runs):
            order = PROGRAMS[rnd % len(PROGRAMS):] + PROGRAMS[:rnd % len(PROGRAMS)]
            rnd += 1
            for which in order:
                r = start_one(which, exe)
                got[which].append(r)
                all_runs[which].append(r)
        med = {w: {k: statistics.median(r[k] for r in got[w]) for k in ("map_ms", "paint_ms", "hwm_kb")}
               for w in PROGRAMS}
        v = med["vantrelo"]
        med["ratio_map_bare"] = v["map_ms"] / med["bare"]["map_ms"]
        med["ratio_map_cutecom_nogl"] = v["map_ms"] / med["cutecom_nogl"]["map_ms"]
        med["ratio_map_cutecom"] = v["map_ms"] / med["cutecom"]["map_ms"]
        med["hwm_over_bare_kb"] = v["hwm_kb"] - med["bare"]["hwm_kb"]
        repeats.append(med)
    worst = {"ratio_map_bare": max(r["ratio_map_bare"] for r in repeats),
             "ratio_map_cutecom_nogl": max(r["ratio_map_cutecom_nogl"] for r in repeats),
             "ratio_map_cutecom": max(r["ratio_map_cutecom"] for r in repeats),
             "hwm_over_bare_kb": max(r["hwm_over_bare_kb"] for r in repeats)}
    res = {"runs": runs, "repeat": repeat, "repeats": repeats, "worst": worst}
    for w in PROGRAMS:
        res[w] = {k: statistics.median(r[k] for r in all_runs[w]) for k in ("map_ms", "paint_ms", "hwm_kb")}
        res[w + "_all"] = all_runs[w]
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
    # Pings every 2 ms: the time to "all shown" is at most 2 ms late.
    ping = B.Pinger(s, wid, 2) if wid else None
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


def feeds(s, pty, pid, nbytes, wid, count):
    """`count` feeds of nbytes into one receiver; the runs and the median, worst and best."""
    runs = [feed(s, pty, pid, nbytes, wid) for _ in range(count)]
    by_rate = sorted(runs, key=lambda r: r["rate_Bps"])
    res = dict(by_rate[len(by_rate) // 2])
    res["runs"] = len(runs)
    res["complete"] = all(r["complete"] for r in runs)
    res["worst_rate_Bps"] = by_rate[0]["rate_Bps"]
    res["best_rate_Bps"] = by_rate[-1]["rate_Bps"]
    if wid:
        res["ui"] = {"max": max(r["ui"]["max"] for r in runs), "late": sum(r["ui"]["late"] for r in runs),
                     "n": sum(r["ui"]["n"] for r in runs)}
    res["kb_per_mb"] = max(r["kb_per_mb"] for r in runs)
    return res


def bench_monitor(exe, args):
    """Each size into the program's debug window, into cutecom and into cat. A 1 MB feed
    takes a few tens of ms, so it is repeated (`count_1mb` times into one receiver): the rate
    figures are the median run, the verdicts the worst."""
    sizes = args.get("sizes", [1 << 20, 10 << 20])
    res = {}
    for n in sizes:
        mb = "%dMB" % (n >> 20)
        count = args.get("count_1mb", 9) if n <= (1 << 20) else 1
        with B.Session() as s:
            pty = B.Pty()
            folder = B.program_folder(exe, pty.path, tab=0)
            p, wid = start_program(s, folder)
            s.click(*BTN_MONITOR)
            mon = s.wait_window(p.pid, exclude=[wid])[0]
            time.sleep(0.8)
            res["vantrelo_" + mb] = feeds(s, pty, p.pid, n, mon, count)
            if n == sizes[0]:
                res["sweep_vantrelo"] = sweep(s, pty, p.pid, mon)
            pty.close()
        with B.Session() as s:
            pty = B.Pty()
            p, wid = start_cutecom(s, pty, hex_view=True)
            res["cutecom_" + mb] = feeds(s, pty, p.pid, n, wid, max(3, count // 3))
            if n == sizes[0]:
                res["sweep_cutecom"] = sweep(s, pty, p.pid, wid)
            pty.close()
        pty = B.Pty()
        cat = subprocess.Popen(["cat", pty.path], stdout=subprocess.DEVNULL)
        time.sleep(0.3)
        res["cat_" + mb] = feeds(None, pty, cat.pid, n, None, count)
        B.kill(cat)
        pty.close()
        v, c = res["vantrelo_" + mb], res["cutecom_" + mb]
        res["ratio_" + mb] = v["rate_Bps"] / c["rate_Bps"]
        # Worst case for the lead: our slowest run against the peer's fastest.
        res["worst_ratio_" + mb] = v["worst_rate_Bps"] / c["best_rate_Bps"]
    return res


def repeated(fn):
    """Runs a cadence benchmark several times (each in a fresh X server and program). The
    figures shown are the median run's; the verdicts take the worst run of each figure."""
    def run(exe, args):
        n = args.get("repeat", 3)
        results = [fn(exe, args) for _ in range(n)]
        results = [r for r in results if r] or [{}]
        results.sort(key=lambda r: r.get("mean_gap_ms", float("inf")))
        res = dict(results[len(results) // 2])
        res["repeat"] = [{k: r.get(k) for k in ("mean_gap_ms", "mean_error_pct", "max_dev_ms",
                                               "p99_dev_ms", "complete")}
                         | {"ui_max_ms": r.get("ui", {}).get("max")} for r in results]
        inf = float("inf")
        res["worst"] = {
            "abs_mean_error_pct": max(abs(r.get("mean_error_pct", inf)) for r in results),
            "max_dev_ms": max(r.get("max_dev_ms", inf) for r in results),
            "ui_max_ms": max(r.get("ui", {}).get("max", inf) for r in results),
            "complete": all(r.get("complete") for r in results)}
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
           "cellcost": lambda exe, args: repeated_cellcost(exe, args),
           "patrolplan": lambda exe, args: repeated_patrolplan(exe, args),
           "hotkey": bench_hotkey_repeated, "startup": bench_startup, "monitor": bench_monitor,
           "startprofile": startprofile.bench_startprofile}
BENCHES.update({
    "blockswitch_diskload": SB.under_disk_load(bench_blockswitch),
    "scene_diskload": SB.under_disk_load(bench_scene),
    "startup_hostile": lambda exe, args: SB.bench_startup_hostile(exe, args, startwatch),
    "settings_opens": SB.bench_settings_opens})


def repeated_cellcost(exe, args):
    runs = [bench_cellcost(exe, args) for _ in range(args.get("repeat", 3))]
    res = dict(max(runs, key=lambda r: r["spread"]))
    res["runs"] = runs
    res["worst_spread"] = res["spread"]
    return res


def repeated_patrolplan(exe, args):
    runs = [bench_patrolplan(exe, args) for _ in range(args.get("repeat", 3))]
    worst = dict(runs[0])
    worst["runs"] = runs
    worst["worst_load_ui_ms"] = max(r["load_ui"]["max"] for r in runs)
    worst["worst_start_ui_ms"] = max(r["start_ui"]["max"] for r in runs)
    worst["worst_rss_over_limit_kb"] = max(r["rss_started_kb"] - r["rss_limit_kb"] for r in runs)
    worst["worst_rss_started_kb"] = max(r["rss_started_kb"] for r in runs)
    return worst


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
        args["runs"] = 4
        args["repeat"] = 1
        args["count_1mb"] = 3
    if "--repeat" in rest:
        args["repeat"] = int(rest[rest.index("--repeat") + 1])
    B.build_tools()
    os.makedirs(outdir, exist_ok=True)
    t = time.time()
    load_before = os.getloadavg()[0]
    res = BENCHES[name](exe, args)
    res["loadavg"] = [load_before, os.getloadavg()[0]]
    res["command"] = " ".join(["bench/vbench.py", "EXE", "OUT", name] + rest)
    res["wall_s"] = time.time() - t
    res["date"] = time.strftime("%Y-%m-%d %H:%M:%S")
    with open(os.path.join(outdir, name + ".json"), "w") as f:
        json.dump(res, f, indent=1, ensure_ascii=False)
    print(json.dumps({k: v for k, v in res.items() if not k.endswith("_all") and k != "rss_samples"},
                     indent=1, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
