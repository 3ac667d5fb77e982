#!/usr/bin/python3
"""Turns the JSON results of vbench.py into the table of bench/README.md.

usage: report.py RESULTS_DIR README [--quick]
The part of README between the two table markers is replaced; the rest is kept."""

import json
import os
import platform
import sys
import time

BEGIN = "<!-- results: begin -->"
END = "<!-- results: end -->"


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


def rows_for(d, quick):
    rows = []
    cmd = "bench/vbench.py EXE OUT %s"

    def add(measure, ours, peer, limit, target, ok, command):
        rows.append((measure, ours, peer, limit, target, verdict(ok) if ok is not None else "–", command))

    for name, label in (("blockswitch", "Block switch 16×16, 50 ms"), ("scene", "Scene recall, 256 outputs, 50 ms")):
        r = load(d, name)
        if not r:
            continue
        t = load(d, name + "_tmpfs")
        c = cmd % name
        spread = ""
        if len(r.get("repeat", [])) > 1:
            g = [x["mean_gap_ms"] for x in r["repeat"] if x["mean_gap_ms"] is not None]
            m = [x["max_dev_ms"] for x in r["repeat"] if x["max_dev_ms"] is not None]
            spread = "; %d runs: %s–%s ms" % (len(g), f(min(g), 2), f(max(g), 2))
            label_dev = "; %d runs: %s–%s" % (len(m), f(min(m), 2), f(max(m), 2))
        else:
            label_dev = ""
        add(label + ": mean spacing (median run)", "%s ms (%+.2f %%)%s" % (f(r["mean_gap_ms"], 2), r["mean_error_pct"], spread), "–",
            "50 ms", "within 1 %", abs(r["mean_error_pct"]) <= 1, c)
        add(label + ": max deviation", f(r["max_dev_ms"], 2) + " ms (p99 " + f(r["p99_dev_ms"], 2) + ")" + label_dev, "–",
            "0 ms", "< 5 ms", r["max_dev_ms"] < 5, c)
        add(label + ": total", f(r["total_s"], 3) + " s", "–", f(r["ideal_s"], 1) + " s", "–", None, c)
        if t and "mean_gap_ms" in t:
            add(label + ", settings on tmpfs (diagnostic: no disk flush)",
                "%s ms mean (%+.2f %%), %s ms max deviation" % (f(t["mean_gap_ms"], 2), t["mean_error_pct"],
                                                              f(t["max_dev_ms"], 2)),
                "–", "–", "–", None, cmd % (name + "_tmpfs"))
        ui = r.get("ui", {})
        worst = max([x["ui_max_ms"] for x in r.get("repeat", []) if x.get("ui_max_ms") is not None]
                    + [ui.get("max", 0)])
        runs = len(r.get("repeat", [])) or 1
        add(label + ": longest UI stall (ping reply), worst of %d run%s" % (runs, "s" if runs > 1 else ""),
            f(worst, 1) + " ms (median run: %s ms, %d of %d pings > 50 ms)"
            % (f(ui.get("max"), 1), ui.get("late", 0), ui.get("n", 0)), "–", "–", "≤ 50 ms", worst <= 50, c)
        if not r.get("complete"):
            add(label + ": INCOMPLETE", "%d of 256 commands" % r.get("commands", 0), "–", "–", "256", False, c)

    r = load(d, "patrol")
    if r and "final_drift_ms" in r:
        c = cmd % "patrol" + " --minutes %g" % r["minutes"]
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
        c = cmd % "hotkey"
        add("Hot key (XTEST KP_Enter) to first byte: median", f(r["median_ms"], 3) + " ms", "–",
            f(r["bare_median_ms"], 3) + " ms (bare grab)", "< 1 ms", r["median_ms"] < 1, c)
        add("Hot key to first byte: p99 (%d presses)" % r["presses"], f(r["p99_ms"], 3) + " ms", "–",
            f(r["bare_p99_ms"], 3) + " ms (bare grab)", "< 3 ms", r["p99_ms"] < 3, c)

    r = load(d, "startup")
    if r:
        c = cmd % "startup"
        v, p = r["vantrelo"], r["cutecom"]
        add("Start-up: exec → main window mapped (median of %d)" % r["runs"], f(v["map_ms"]) + " ms",
            f(p["map_ms"]) + " ms", "ratio %s" % f(r["ratio_map"], 2), "≤ cutecom", r["ratio_map"] <= 1, c)
        add("Start-up: exec → first paint", f(v["paint_ms"]) + " ms", f(p["paint_ms"]) + " ms",
            "ratio %s" % f(r["ratio_paint"], 2), "–", None, c)
        add("Start-up: peak RSS (VmHWM, 1.5 s after paint)", f(v["hwm_kb"] / 1024) + " MB",
            f(p["hwm_kb"] / 1024) + " MB", "ratio %s" % f(r["ratio_hwm"], 2), "≤ cutecom", r["ratio_hwm"] <= 1, c)

    r = load(d, "monitor")
    if r:
        c = cmd % "monitor"
        for mb in ("1MB", "10MB"):
            v, p, cat = r.get("vantrelo_" + mb), r.get("cutecom_" + mb), r.get("cat_" + mb)
            if not v:
                continue
            ratio = r.get("ratio_" + mb)
            add("Line monitor, hex, %s as fast as taken: rate to all shown" % mb.replace("MB", " MB"),
                f(v["rate_Bps"] / 1024) + " KiB/s" + ("" if v["complete"] else " (INCOMPLETE)"),
                f(p["rate_Bps"] / 1024) + " KiB/s" if p else "–",
                (f(cat["rate_Bps"] / 2**20) + " MiB/s (pty → cat)") if cat else "–",
                "≥ 2 × cutecom (ratio %s)" % f(ratio, 2), ratio is not None and ratio >= 2, c)
            add("Line monitor, %s: worst ping reply while receiving" % mb.replace("MB", " MB"),
                f(v["ui"]["max"]) + " ms (%d late)" % v["ui"]["late"],
                (f(p["ui"]["max"]) + " ms (%d late)" % p["ui"]["late"]) if p else "–", "–", "≤ 50 ms",
                v["ui"]["max"] <= 50, c)
            add("Line monitor, %s: memory per MB received" % mb.replace("MB", " MB"),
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
    rows = rows_for(d, quick)
    cores = os.cpu_count()
    head = ["Measured %s on %s, %d cores, Linux %s, under Xvfb%s." % (
        time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), platform.machine(), cores,
        platform.release(), " (--quick)" if quick else ""),
        "",
        "| Measure | Vantrelo | cutecom | Limit / ratio | Target | Verdict | Command |",
        "|---|---|---|---|---|---|---|"]
    body = ["| " + " | ".join(r[:6]) + " | `" + r[6] + "` |" for r in rows]
    loads = []
    for name in ("startup", "hotkey", "blockswitch", "blockswitch_tmpfs", "scene", "scene_tmpfs",
                 "monitor", "patrol"):
        r = load(d, name)
        if r and "loadavg" in r:
            loads.append("%s %.0f→%.0f (ended %s)" % (name, r["loadavg"][0], r["loadavg"][1],
                                                     r.get("date", "?")[11:16]))
    if loads:
        head.insert(1, "Load average (1 min) before→after each benchmark: " + ", ".join(loads) +
                    ". Figures taken on a busy machine are noisier; compare runs at similar load.")
    table = "\n".join(head + body)
    print(table)
    text = open(readme).read() if os.path.exists(readme) else BEGIN + "\n" + END + "\n"
    if BEGIN in text and END in text:
        a, rest = text.split(BEGIN, 1)
        _, b = rest.split(END, 1)
        text = a + BEGIN + "\n" + table + "\n" + END + b
    else:
        text += "\n" + BEGIN + "\n" + table + "\n" + END + "\n"
    with open(readme, "w") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
