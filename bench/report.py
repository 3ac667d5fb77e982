#!/usr/bin/python3
"""Turns the JSON results of vbench.py into the table of bench/README.md.

usage: report.py RESULTS_DIR README [--quick] [--table NAME] [--command TEXT]
The part of README between the markers of the table NAME ("full" by default, "quick" with
--quick) is replaced; the rest is kept, other tables included."""

import json
import os
import platform
import re
import sys
import time

# Every benchmark of run-all, in its order.
BENCHES = ("startup", "hotkey", "blockswitch", "blockswitch_tmpfs", "scene", "scene_tmpfs",
           "blockswitch_diskload", "scene_diskload", "cellcost", "patrolplan", "startup_hostile",
           "settings_opens", "startprofile", "monitor", "patrol")


def markers(name):
    return "<!-- results %s: begin -->" % name, "<!-- results %s: end -->" % name


def load(d, name):
    p = os.path.join(d, name + ".json")
    if not os.path.exists(p):
        return None
    with open(p) as f:
        return json.load(f)


def f(x, digits=1):
    if x is None:
        return "–"
    if isinstance(x, float) and x == float("inf"):
        return "no reply"
    return ("%%.%df" % digits) % x


def kib(sweep):
    """The best paced rate; below the first step tried when even that one failed."""
    if sweep["best_Bps"]:
        return f(sweep["best_Bps"] / 1024, 0) + " KiB/s"
    first = sweep["steps"][0]
    return "< %s KiB/s (%s ms stall at it)" % (f(first["rate_Bps"] / 1024, 0), f(first["ui_max_ms"], 0))


def verdict(ok):
    return "meets" if ok else "**misses**"


def worst_of(r, key):
    return r.get("worst", {}).get(key)


def runs_note(r):
    n = len(r.get("repeat", [])) or 1
    return "worst of %d run%s" % (n, "s" if n > 1 else "")


def rows_for(d, quick):
    rows = []

    def add(measure, ours, peer, limit, target, ok, command):
        rows.append((measure, ours, peer, limit, target, verdict(ok) if ok is not None else "–", command))

    def command(r, name):
        return r.get("command", "bench/vbench.py EXE OUT %s" % name)

    for name, label in (("blockswitch", "Block switch 16×16, 50 ms"), ("scene", "Scene recall, 256 outputs, 50 ms")):
        r = load(d, name)
        if not r:
            continue
        c = command(r, name)
        rep = r.get("repeat", [])
        g = [x["mean_gap_ms"] for x in rep if x.get("mean_gap_ms") is not None]
        m = [x["max_dev_ms"] for x in rep if x.get("max_dev_ms") is not None]
        err = worst_of(r, "abs_mean_error_pct")
        dev = worst_of(r, "max_dev_ms")
        stall = worst_of(r, "ui_max_ms")
        note = runs_note(r)
        add(label + ": mean spacing, " + note,
            "mean off by %s %% (runs: %s–%s ms)" % (f(err, 2), f(min(g), 2) if g else "–", f(max(g), 2) if g else "–"),
            "–", "50 ms", "within 1 %", err is not None and err <= 1, c)
        add(label + ": max deviation, " + note,
            "%s ms (runs: %s; median run's p99 %s ms)" % (f(dev, 2), ", ".join(f(x, 2) for x in m), f(r.get("p99_dev_ms"), 2)),
            "–", "0 ms", "< 2 ms", dev is not None and dev < 2, c)
        add(label + ": longest UI stall (ping reply), " + note, f(stall, 1) + " ms", "–", "–", "< 20 ms",
            stall is not None and stall < 20, c)
        if not worst_of(r, "complete"):
            add(label + ": INCOMPLETE run", "%d of 256 commands in the median run" % r.get("commands", 0), "–", "–",
                "256", False, c)
        t = load(d, name + "_tmpfs")
        if t and t.get("worst"):
            add(label + ", settings on tmpfs (diagnostic: no disk flush), " + runs_note(t),
                "mean off by %s %%, max deviation %s ms, UI stall %s ms" % (
                    f(worst_of(t, "abs_mean_error_pct"), 2), f(worst_of(t, "max_dev_ms"), 2),
                    f(worst_of(t, "ui_max_ms"), 1)), "–", "–", "–", None, command(t, name + "_tmpfs"))

    for name, label in (("blockswitch_diskload", "Block switch 16×16, 50 ms, settings disk loaded"),
                        ("scene_diskload", "Scene recall, 256 outputs, 50 ms, settings disk loaded")):
        r = load(d, name)
        if not r or not r.get("worst"):
            continue
        c = command(r, name)
        runs = r.get("runs", [])
        w = r["worst"]
        note = "worst of %d run%s" % (len(runs), "s" if len(runs) != 1 else "")

        def each(key, digits):
            return ", ".join(f(x.get("ui", {}).get("max") if key == "ui" else x.get(key), digits)
                             for x in runs)
        add(label + ": mean spacing, " + note,
            "mean off by %s %% (runs: %s ms)" % (f(w["mean_error_pct"], 2), each("mean_gap_ms", 2)),
            "–", "50 ms", "within 1 %", w["mean_error_pct"] <= 1, c)
        add(label + ": max deviation, " + note,
            "%s ms (runs: %s; their p99: %s ms)" % (f(w["max_dev_ms"], 2), each("max_dev_ms", 2),
                                                    each("p99_dev_ms", 2)),
            "–", "0 ms", "< 5 ms", w["max_dev_ms"] < 5, c)
        add(label + ": longest UI stall (ping reply), " + note,
            "%s ms (runs: %s ms)" % (f(w["ui_max_ms"], 1), each("ui", 1)), "–", "–", "< 50 ms",
            w["ui_max_ms"] < 50, c)
        if not w.get("complete"):
            add(label + ": INCOMPLETE run", "commands per run: %s" % ", ".join(
                str(x.get("commands", 0)) for x in runs), "–", "–", "256", False, c)

    r = load(d, "startup_hostile")
    if r:
        c = command(r, "startup_hostile")
        for kind, what in (("line", "a 10 MB line"), ("value", "a 10 MB value")):
            k = r.get(kind)
            if not k:
                continue
            times = k.get("all", [k["map_ms"]])
            add("Start-up with %s in Config: exec → main window mapped, worst of %d starts" % (what, len(times)),
                "%s ms (median %s; starts: %s)" % (f(max(times)), f(k["map_ms"]), ", ".join(f(t) for t in times)),
                "–", "–", "< 300 ms", max(times) < 300, c)

    r = load(d, "settings_opens")
    if r:
        c = command(r, "settings_opens")
        opens = r.get("opens", {})
        per = [opens.get(n, 0) for n in ("Config", "ConfigVGA", "Save")]
        add("Opens of Config / ConfigVGA / Save from exec to 2 s after the window is mapped",
            "%d / %d / %d (%d)" % (per[0], per[1], per[2], r.get("total", sum(per))), "–", "–",
            "≤ 3 per file", max(per) <= 3, c)

    r = load(d, "cellcost")
    if r:
        c = command(r, "cellcost")
        per = ", ".join("%d cells %s ms" % (int(k[6:]), f(r[k]["cpu_ms_per_cell"], 2))
                        for k in ("cells_16", "cells_64", "cells_256") if k in r)
        n = len(r.get("runs", [])) or 1
        add("Block switch, program CPU per cell (worst of %d runs)" % n, per, "–",
            "largest / smallest %s" % f(r["worst_spread"], 2), "within 1.5×", r["worst_spread"] <= 1.5, c)
        sizes = [r[k] for k in ("cells_16", "cells_64", "cells_256") if k in r]
        if sizes and all("bare_cpu_ms_drag_and_menu" in v for v in sizes):
            add("Block switch, program CPU of the drag and the input menu closed by Esc, no "
                "choice, per switch; and per cell beyond it (diagnostic, same run)",
                "; ".join("%d cells: %s ms, then %s ms per cell"
                          % (v["cells_per_switch"], f(v["cpu_ms_drag_and_menu"], 2),
                             f(v["cpu_ms_per_cell_beyond_drag_and_menu"], 3)) for v in sizes),
                "–", "bare Qt table and menu, same drag: "
                + " / ".join(f(v["bare_cpu_ms_drag_and_menu"], 2) for v in sizes) + " ms",
                "–", None, c)
        if "ms_per_cell_marginal" in r:
            add("Block switch, program CPU per switch split by least squares over the three sizes "
                "of that run (diagnostic)", "%s ms per switch + %s ms per cell"
                % (f(r["ms_per_switch_fixed"], 2), f(r["ms_per_cell_marginal"], 3)),
                "–", "–", "–", None, c)

    r = load(d, "patrolplan")
    if r:
        c = command(r, "patrolplan")
        n = len(r.get("runs", [])) or 1
        label = "Patrol plan of %d lines (%s MB)" % (r["plan_lines"], f(r["plan_bytes"] / 2**20, 2))
        add(label + ": longest UI stall loading (调用方案), worst of %d" % n, f(r["worst_load_ui_ms"], 1) + " ms",
            "–", "–", "≤ 50 ms", r["worst_load_ui_ms"] <= 50, c)
        add(label + ": longest UI stall starting (执行方案), worst of %d" % n, f(r["worst_start_ui_ms"], 1) + " ms",
            "–", "–", "≤ 50 ms", r["worst_start_ui_ms"] <= 50, c)
        add(label + ": RSS idle → loaded → started, worst of %d" % n,
            "%s → %s → %s MB" % (f(r["rss_idle_kb"] / 1024), f(r["rss_loaded_kb"] / 1024),
                                f(r["worst_rss_started_kb"] / 1024)), "–",
            "idle + 4 × plan = %s MB" % f(r["rss_limit_kb"] / 1024), "below the limit",
            r["worst_rss_over_limit_kb"] < 0, c)

    r = load(d, "patrol")
    if r and "final_drift_ms" in r:
        c = command(r, "patrol")
        add("Patrol, default plan, interval %d ms, %g min: drift of step starts" % (r["interval_ms"], r["minutes"]),
            "%s ms at the end (%s ms/min)" % (f(r["final_drift_ms"]), f(r["drift_ms_per_min"])), "–",
            "0 ms", "–", None, c)
        add("Patrol: mean step (ideal %d ms), max step deviation" % r["ideal_step_ms"],
            "%s ms, %s ms%s" % (f(r["mean_step_ms"], 2), f(r["max_step_dev_ms"], 2),
                               " (p99 %s)" % f(r["p99_step_dev_ms"], 2) if "p99_step_dev_ms" in r else ""), "–",
            "%d ms" % r["ideal_step_ms"], "within 1 %, < 5 ms",
            abs(r["mean_step_ms"] - r["ideal_step_ms"]) <= 0.01 * r["ideal_step_ms"] and r["max_step_dev_ms"] < 5, c)
        add("Patrol: memory (RSS) at start → end", "%s → %s MB" % (f(r["rss_start_kb"] / 1024), f(r["rss_end_kb"] / 1024)),
            "–", "–", "flat", r["rss_end_kb"] <= r["rss_start_kb"] * 1.05, c)

    r = load(d, "hotkey")
    if r:
        c = command(r, "hotkey")
        runs = r.get("runs", [r])
        bare_med = max(x["bare_median_ms"] for x in runs)
        bare_p99 = max(x["bare_p99_ms"] for x in runs)
        med = max(x["median_ms"] for x in runs)
        p99 = max(x["p99_ms"] for x in runs)
        add("Hot key (XTEST KP_Enter) to first byte: median, worst of %d × %d presses" % (len(runs), r["presses"]),
            f(med, 3) + " ms (runs: %s)" % ", ".join(f(x["median_ms"], 3) for x in runs), "–",
            f(bare_med, 3) + " ms (bare grab, worst run)", "< 0.5 ms", med < 0.5, c)
        add("Hot key to first byte: p99, worst of %d runs" % len(runs),
            f(p99, 3) + " ms (runs: %s; max %s)" % (", ".join(f(x["p99_ms"], 3) for x in runs),
                                                  f(max(x["max_ms"] for x in runs), 2)), "–",
            f(bare_p99, 3) + " ms (bare grab, worst run)", "< 1.5 ms", p99 < 1.5, c)

    r = load(d, "startup")
    if r and "worst" in r:
        c = command(r, "startup")
        v, p, q, b = r["vantrelo"], r["cutecom"], r["cutecom_nogl"], r["bare"]
        w = r["worst"]
        n = "%d × %d rounds" % (r["repeat"], r["runs"])
        peer = lambda key, scale=1, digits=1: "%s (OpenGL) / %s (no OpenGL)" % (f(p[key] / scale, digits), f(q[key] / scale, digits))
        add("Start-up: exec → main window mapped, median of %s" % n, f(v["map_ms"]) + " ms", peer("map_ms") + " ms",
            f(b["map_ms"]) + " ms (bare Qt 6 window)", "–", None, c)
        add("Start-up: mapped, ours ÷ bare window, worst repeat", f(w["ratio_map_bare"], 2),
            "–", "–", "≤ 1.5", w["ratio_map_bare"] <= 1.5, c)
        add("Start-up: mapped, ours ÷ cutecom without OpenGL, worst repeat", f(w["ratio_map_cutecom_nogl"], 2),
            "with OpenGL: %s" % f(w["ratio_map_cutecom"], 2), "–", "≤ 0.9", w["ratio_map_cutecom_nogl"] <= 0.9, c)
        add("Start-up: exec → first paint, median", f(v["paint_ms"]) + " ms", peer("paint_ms") + " ms",
            f(b["paint_ms"]) + " ms (bare)", "–", None, c)
        add("Start-up: peak RSS (VmHWM, 1.5 s after paint), median", f(v["hwm_kb"] / 1024) + " MB",
            peer("hwm_kb", 1024) + " MB", f(b["hwm_kb"] / 1024) + " MB (bare)", "–", None, c)
        add("Start-up: peak RSS over the bare window's, worst repeat", f(w["hwm_over_bare_kb"] / 1024) + " MB",
            "–", "–", "≤ 8 MB", w["hwm_over_bare_kb"] <= 8 * 1024, c)
        z = r.get("bare_chinese")
        if z:
            add("Start-up (diagnostic): the bare window showing a Chinese caption in the main window's "
                "font (宋体, 14 px), median: mapped, first paint, peak RSS",
                "–", "–", "%s ms, %s ms, %s MB (bare: %s ms, %s ms, %s MB)" % (
                    f(z["map_ms"]), f(z["paint_ms"]), f(z["hwm_kb"] / 1024),
                    f(b["map_ms"]), f(b["paint_ms"]), f(b["hwm_kb"] / 1024)), "–", None, c)

    r = load(d, "startprofile")
    if r:
        c = command(r, "startprofile")
        v, b = r["vantrelo"], r["bare"]
        add("Start-up profile (diagnostic): files opened in the first 2 s, of them settings files",
            "%d (%d)" % (v["files"]["opens"], v["files"]["settings_file_opens"]), "–",
            "%d (bare window)" % b["files"]["opens"], "–", None, c)
        top = lambda xs: ", ".join("%s %s %%" % (re.sub(r"\.so(\.\d+)*$", "", n), f(p, 0)) for n, p in xs[:7])
        add("Start-up profile (diagnostic): CPU samples by library, first 2 s (perf)",
            top(v["cpu_by_library_pct"]), "–", "bare: " + top(b["cpu_by_library_pct"]), "–", None, c)
        mem = lambda m: "%s MB: " % f(m["total_kb"] / 1024) + ", ".join(
            "%s %s" % (n, f(kb / 1024)) for n, kb in m["top"][:7])
        add("Start-up profile (diagnostic): RSS by mapping 1.5 s after the window is up, MB",
            mem(v["memory"]), "–", "bare: " + mem(b["memory"]), "–", None, c)

    r = load(d, "monitor")
    if r:
        c = command(r, "monitor")
        for mb in ("1MB", "10MB"):
            v, p, cat = r.get("vantrelo_" + mb), r.get("cutecom_" + mb), r.get("cat_" + mb)
            if not v:
                continue
            wr = r.get("worst_ratio_" + mb)
            size = mb.replace("MB", " MB")
            runs = v.get("runs", 1)
            add("Line monitor, hex, %s as fast as taken: rate to all shown (median of %d; worst ratio: our slowest ÷ peer's fastest)" % (size, runs),
                f(v["rate_Bps"] / 1024) + " KiB/s (slowest %s)" % f(v.get("worst_rate_Bps", v["rate_Bps"]) / 1024)
                + ("" if v["complete"] else " (INCOMPLETE)"),
                (f(p["rate_Bps"] / 1024) + " KiB/s (fastest %s)" % f(p.get("best_rate_Bps", p["rate_Bps"]) / 1024)) if p else "–",
                (f(cat.get("best_rate_Bps", cat["rate_Bps"]) / 2**20) + " MiB/s (pty → cat, fastest)") if cat else "–",
                "≥ 2 × cutecom (worst ratio %s, median %s)" % (f(wr, 1), f(r.get("ratio_" + mb), 1)),
                wr is not None and wr >= 2, c)
            add("Line monitor, %s: worst ping reply while receiving (pings every 2 ms)" % size,
                f(v["ui"]["max"]) + " ms (%d late)" % v["ui"]["late"],
                (f(p["ui"]["max"]) + " ms (%d late)" % p["ui"]["late"]) if p else "–", "–", "≤ 50 ms",
                v["ui"]["max"] <= 50, c)
            add("Line monitor, %s: memory per MB received, worst run" % size,
                f(v["kb_per_mb"] / 1024, 2) + " MB", (f(p["kb_per_mb"] / 1024, 2) + " MB") if p else "–",
                "–", "< 10 MB", v["kb_per_mb"] / 1024 < 10, c)
        sv, sc = r.get("sweep_vantrelo"), r.get("sweep_cutecom")
        if sv:
            ratio = None
            if sc:
                ratio = sv["best_Bps"] / sc["best_Bps"] if sc["best_Bps"] else (float("inf") if sv["best_Bps"] else None)
            add("Line monitor, paced feed: highest rate kept up with every ping ≤ 50 ms",
                kib(sv), kib(sc) if sc else "–",
                "ratio %s" % f(ratio, 2) if ratio else "–", "≥ 2 × cutecom", ratio is not None and ratio >= 2, c)
    return rows


def main():
    d, readme = sys.argv[1], sys.argv[2]
    quick = "--quick" in sys.argv
    name = "quick" if quick else "full"
    if "--table" in sys.argv:
        name = sys.argv[sys.argv.index("--table") + 1]
    run_all = ""
    if "--command" in sys.argv:
        run_all = sys.argv[sys.argv.index("--command") + 1]
    rows = rows_for(d, quick)
    cores = os.cpu_count()
    head = ["Table `%s`: measured %s on %s, %d cores, Linux %s, under Xvfb%s." % (
        name, time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), platform.machine(), cores,
        platform.release(), " (--quick: single runs, not for verdicts)" if quick else ""),
        "",
        "| Measure | Vantrelo | cutecom | Limit / ratio | Target | Verdict | Command |",
        "|---|---|---|---|---|---|---|"]
    if run_all:
        head.insert(1, "Written by `%s`." % run_all)
    body = ["| " + " | ".join(r[:6]) + " | `" + r[6] + "` |" for r in rows]
    loads = []
    for bench in BENCHES:
        r = load(d, bench)
        if r and "loadavg" in r:
            loads.append("%s %.0f→%.0f (ended %s)" % (bench, r["loadavg"][0], r["loadavg"][1],
                                                     r.get("date", "?")[11:16]))
    if loads:
        head.insert(1, "Load average (1 min) before→after each benchmark: " + ", ".join(loads) +
                    ". Figures taken on a busy machine are noisier; compare runs at similar load.")
    table = "\n".join(head + body)
    print(table)
    begin, end = markers(name)
    text = open(readme).read() if os.path.exists(readme) else ""
    if begin in text and end in text:
        a, rest = text.split(begin, 1)
        _, b = rest.split(end, 1)
        text = a + begin + "\n" + table + "\n" + end + b
    else:
        text += "\n" + begin + "\n" + table + "\n" + end + "\n"
    with open(readme, "w") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
