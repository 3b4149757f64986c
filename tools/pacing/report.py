#!/usr/bin/env python3
"""Pacing report: pools the milestone and series files of many headless runs, sets them beside
the design targets and the design model, and writes milestones.md and PNG plots.

    report.py --runs DIR --design README --out DIR [--model-milestones F] [--model-series F]
              [--hours H] [--wall SECONDS] [--command TEXT]

DIR holds one folder per seed with milestones.jsonl and series.jsonl (tools/pacing-report.sh
makes them). README is the balance tables' README, whose "Pacing targets" and "Income targets"
tables give the design. Plots need matplotlib (Debian: python3-matplotlib); without it the table is still
written and the missing plots are named.
"""

import argparse
import csv
import glob
import json
import math
import os
import sys

INF = math.inf

# The sections of the design README (resources/data/README.md) that hold the targets.
TARGETS_HEADING = "## Pacing targets"
INCOME_HEADING = "## Income targets"

# What the tutorial asks of a new player, as milestones: reached when the last of them is.
TUTORIAL_GOALS = ("counter2_open", "treasury_level_2", "courier_level_2", "kind0_level_1_started", "kind1_unlocked")


def read_lines(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                rows.append(json.loads(line))
            except ValueError as e:
                sys.exit("%s:%d: not a JSON line (%s)" % (path, n, e))
    return rows


def read_milestones(path):
    """name -> first time, and the run's end (what is absent was not reached by then)."""
    times, end = {}, None
    for r in read_lines(path):
        name, t = r.get("milestone"), r.get("t")
        if not isinstance(name, str) or not isinstance(t, (int, float)):
            continue
        if name == "run_end":
            end = t
        else:
            times.setdefault(name, t)
    if all(g in times for g in TUTORIAL_GOALS):
        times["tutorial_goals_done"] = max(times[g] for g in TUTORIAL_GOALS)
    return times, end


def percentile(values, q):
    """Linear between ranks; a rank that falls on a run that never got there is not reached."""
    v = sorted(values)
    if not v:
        return None
    pos = q * (len(v) - 1)
    lo, hi = int(math.floor(pos)), int(math.ceil(pos))
    if v[hi] == INF:
        return INF
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def duration(seconds):
    if seconds is None:
        return "–"
    if seconds == INF:
        return "not reached"
    s = int(round(seconds))
    h, m, s = s // 3600, s % 3600 // 60, s % 60
    return ("%dh%02dm" % (h, m)) if h else ("%dm%02ds" % (m, s)) if m else "%ds" % s


def read_md_table(path, heading):
    """The first Markdown table under `heading`: one dict per row, keyed by the header cells."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        at = next(i for i, line in enumerate(lines) if line.strip() == heading)
    except StopIteration:
        sys.exit("%s: no section '%s'" % (path, heading))
    rows, header = [], None
    for n in range(at + 1, len(lines)):
        line = lines[n].strip()
        if line.startswith("#"):
            break
        if not line.startswith("|"):
            if header:
                break
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if header is None:
            header = [c.lower() for c in cells]
        elif not all(set(c) <= set("-: ") for c in cells):
            if len(cells) != len(header):
                sys.exit("%s:%d: %d cells where the header has %d" % (path, n + 1, len(cells), len(header)))
            rows.append((n + 1, dict(zip(header, cells))))
    if header is None:
        sys.exit("%s: no table under '%s'" % (path, heading))
    return rows


def read_targets(path):
    targets = []
    for n, row in read_md_table(path, TARGETS_HEADING):
        try:
            targets.append({"milestone": row["milestone"], "t": float(row["seconds"]), "spread": float(row["spread"]),
                            "note": row.get("note", "")})
        except (KeyError, ValueError):
            sys.exit("%s:%d: a target needs a milestone, seconds and a spread" % (path, n))
    return targets


def read_income(path):
    points = []
    for n, row in read_md_table(path, INCOME_HEADING):
        try:
            points.append((float(row["seconds"]), float(row["income per second"])))
        except (KeyError, ValueError):
            sys.exit("%s:%d: an income target needs seconds and an income per second" % (path, n))
    return points


def stats(runs, name):
    values = [m.get(name, INF) for m, _ in runs]
    return {"p10": percentile(values, 0.1), "median": percentile(values, 0.5), "p90": percentile(values, 0.9),
            "reached": sum(1 for v in values if v != INF)}


def order_key(runs, name):
    med = stats(runs, name)["median"]
    return (med if med is not None else INF, name)


def write_table(out, runs, model, targets, args):
    lines = ["# Pacing measured from play", ""]
    lines.append("%d seeds × %g h of game time, headless autoplayer (tools/pacing/README.md)." % (len(runs), args.hours))
    if args.wall is not None:
        lines.append("Wall time of the runs: %.0f s." % args.wall)
    if args.command:
        lines.append("Command: `%s`" % args.command)
    lines += ["", "## Against the design targets", "",
              "Ratio is the median over the target; **miss** when it is outside the allowed spread.", "",
              "| milestone | target | model | p10 | median | p90 | ratio | reached | | note |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    misses = 0
    for tg in targets:
        s = stats(runs, tg["milestone"])
        med = s["median"]
        ratio = med / tg["t"] if med not in (None, INF) and tg["t"] > 0 else None
        ok = ratio is not None and abs(ratio - 1) <= tg["spread"]
        misses += 0 if ok else 1
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %d/%d | %s | %s |" % (
            tg["milestone"], duration(tg["t"]), duration(model.get(tg["milestone"])) if model else "–",
            duration(s["p10"]), duration(med), duration(s["p90"]),
            "%.2f" % ratio if ratio is not None else "–", s["reached"], len(runs), "ok" if ok else "**miss**",
            tg["note"]))
    lines += ["", "%d of %d targets outside their spread." % (misses, len(targets)), "",
              "## Every milestone", "", "| milestone | model | p10 | median | p90 | reached |", "|---|---|---|---|---|---|"]
    names = set()
    for m, _ in runs:
        names.update(m)
    for name in sorted(names, key=lambda n: order_key(runs, n)):
        s = stats(runs, name)
        lines.append("| %s | %s | %s | %s | %s | %d/%d |" % (
            name, duration(model.get(name)) if model else "–", duration(s["p10"]), duration(s["median"]),
            duration(s["p90"]), s["reached"], len(runs)))
    with open(os.path.join(out, "milestones.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return misses


def grid(hours, n=160):
    lo, hi = math.log10(10.0), math.log10(hours * 3600)
    return [10 ** (lo + (hi - lo) * i / (n - 1)) for i in range(n)]


def on_grid(rows, key, ts):
    """A run's samples of `key` at the grid times (log-linear between samples; none past the end)."""
    pts = [(r["t"], r[key]) for r in rows if isinstance(r.get(key), (int, float)) and r[key] > 0]
    out = []
    j = 0
    for t in ts:
        while j + 1 < len(pts) and pts[j + 1][0] < t:
            j += 1
        if not pts or t < pts[0][0] or t > pts[-1][0]:
            out.append(None)
        elif j + 1 >= len(pts):
            out.append(pts[j][1])
        else:
            (t0, v0), (t1, v1) = pts[j], pts[j + 1]
            w = (t - t0) / (t1 - t0) if t1 > t0 else 0
            out.append(10 ** (math.log10(v0) + w * (math.log10(v1) - math.log10(v0))))
    return out


def band(series_runs, key, ts):
    cols = [on_grid(rows, key, ts) for rows in series_runs]
    p10, med, p90 = [], [], []
    for i in range(len(ts)):
        v = [c[i] for c in cols if c[i] is not None]
        # A band needs most runs to be there.
        if len(v) * 2 < len(cols) or not v:
            p10.append(None), med.append(None), p90.append(None)
            continue
        p10.append(percentile(v, 0.1)), med.append(percentile(v, 0.5)), p90.append(percentile(v, 0.9))
    return p10, med, p90


def plots(out, runs, series_runs, model, model_series, targets, income_points, hours):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("report: matplotlib is missing (Debian: python3-matplotlib); no plots written", file=sys.stderr)
        return []
    written = []
    from matplotlib.ticker import NullFormatter
    ticks = [10, 30, 60, 120, 300, 600, 1800, 3600, 7200, 14400, 28800, 57600, 86400]
    ticks = [t for t in ticks if t <= hours * 3600 * 1.05]

    def time_axis(ax):
        ax.set_xscale("log")
        ax.set_xlim(10, hours * 3600 * 1.05)
        ax.set_xticks(ticks)
        ax.set_xticklabels([duration(t) for t in ticks])
        ax.xaxis.set_minor_formatter(NullFormatter())

    # Milestone times against the design.
    fig, ax = plt.subplots(figsize=(10, 0.45 * len(targets) + 1.5))
    for y, tg in enumerate(targets):
        s = stats(runs, tg["milestone"])
        lo, hi = tg["t"] * (1 - tg["spread"]), tg["t"] * (1 + tg["spread"])
        ax.fill_betweenx([y - 0.3, y + 0.3], lo, hi, color="#cfe8cf", zorder=1)
        ax.plot([tg["t"]], [y], marker="|", color="green", markersize=16, zorder=2)
        if s["p10"] not in (None, INF):
            right = s["p90"] if s["p90"] not in (None, INF) else hours * 3600
            ax.plot([s["p10"], right], [y, y], color="#4a6fa5", linewidth=3, zorder=3)
        if s["median"] not in (None, INF):
            ax.plot([s["median"]], [y], "o", color="#1f3f75", zorder=4)
        if model and tg["milestone"] in model:
            ax.plot([model[tg["milestone"]]], [y], "x", color="#c0392b", markersize=8, zorder=5)
    ax.set_yticks(range(len(targets)))
    ax.set_yticklabels([tg["milestone"] for tg in targets])
    ax.invert_yaxis()
    time_axis(ax)
    ax.set_xlabel("game time (log)")
    ax.set_title("Milestones: play p10–p90 (bar), median (dot), design target ± spread (green), model (x)")
    ax.grid(axis="x", alpha=0.3)
    fig.tight_layout()
    path = os.path.join(out, "milestones.png")
    fig.savefig(path, dpi=110)
    plt.close(fig)
    written.append(path)

    ts = grid(hours)
    for name, keys, title, extra in (
            ("coins.png", (("coins", "coins held", "#4a6fa5"), ("earned", "coins earned in all", "#8e44ad")),
             "Coins over game time: median and p10–p90 of the runs, the model dashed", None),
            ("income.png", (("rate", "coins earned per second (measured)", "#4a6fa5"),
                            ("income", "income figure of the HUD", "#e67e22")),
             "Income per second over game time: median and p10–p90, the model dashed, design points", income_points)):
        fig, ax = plt.subplots(figsize=(10, 6))
        for key, label, color in keys:
            p10, med, p90 = band(series_runs, key, ts)
            xs = [t for t, m in zip(ts, med) if m is not None]
            if not xs:
                continue
            ax.fill_between(xs, [v for v in p10 if v is not None], [v for v in p90 if v is not None], color=color,
                            alpha=0.25, linewidth=0)
            ax.plot(xs, [v for v in med if v is not None], color=color, label=label)
            if model_series:
                mv = on_grid(model_series, key, ts)
                mx = [t for t, v in zip(ts, mv) if v is not None]
                ax.plot(mx, [v for v in mv if v is not None], "--", color=color, alpha=0.8,
                        label="model: " + label)
        if extra:
            ax.plot([p[0] for p in extra], [p[1] for p in extra], "s", color="green", label="design (README)")
        time_axis(ax)
        ax.set_yscale("log")
        ax.set_xlabel("game time (log)")
        ax.grid(alpha=0.3, which="major")
        ax.set_title(title)
        ax.legend(loc="upper left", fontsize=8)
        fig.tight_layout()
        path = os.path.join(out, name)
        fig.savefig(path, dpi=110)
        plt.close(fig)
        written.append(path)

    # Every milestone as a timeline, to see stretches where nothing new happens.
    names = set()
    for m, _ in runs:
        names.update(m)
    named = [n for n in names if stats(runs, n)["median"] not in (None, INF) and not n.startswith(("coins_", "earned_"))]
    named.sort(key=lambda n: order_key(runs, n))
    if named:
        fig, ax = plt.subplots(figsize=(10, 6))
        meds = [stats(runs, n)["median"] for n in named]
        ax.step(meds, range(1, len(meds) + 1), where="post", color="#4a6fa5", label="play (median per milestone)")
        if model:
            mm = sorted(model[n] for n in named if n in model)
            ax.step(mm, range(1, len(mm) + 1), where="post", color="#c0392b", linestyle="--", label="model")
        time_axis(ax)
        ax.set_xlabel("game time (log)")
        ax.set_ylabel("milestones reached")
        ax.set_title("Milestones reached over game time (flat stretches: nothing new)")
        ax.grid(alpha=0.3)
        ax.legend(loc="upper left")
        fig.tight_layout()
        path = os.path.join(out, "timeline.png")
        fig.savefig(path, dpi=110)
        plt.close(fig)
        written.append(path)
    return written


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", required=True)
    ap.add_argument("--design", required=True, help="the README holding the target tables")
    ap.add_argument("--out", required=True)
    ap.add_argument("--model-milestones")
    ap.add_argument("--model-series")
    ap.add_argument("--hours", type=float, default=8)
    ap.add_argument("--wall", type=float)
    ap.add_argument("--command")
    args = ap.parse_args()

    runs, series_runs = [], []
    for d in sorted(glob.glob(os.path.join(args.runs, "*"))):
        mpath = os.path.join(d, "milestones.jsonl")
        if not os.path.isfile(mpath):
            continue
        runs.append(read_milestones(mpath))
        spath = os.path.join(d, "series.jsonl")
        if os.path.isfile(spath):
            series_runs.append(read_lines(spath))
    if not runs:
        sys.exit("report: no milestones.jsonl under %s" % args.runs)
    model = None
    if args.model_milestones and os.path.isfile(args.model_milestones):
        model = read_milestones(args.model_milestones)[0]
    model_series = read_lines(args.model_series) if args.model_series and os.path.isfile(args.model_series) else None
    targets = read_targets(args.design)
    os.makedirs(args.out, exist_ok=True)
    misses = write_table(args.out, runs, model, targets, args)
    written = plots(args.out, runs, series_runs, model, model_series, targets, read_income(args.design), args.hours)
    print("report: %s (%d of %d targets missed)" % (os.path.join(args.out, "milestones.md"), misses, len(targets)))
    for p in written:
        print("report: " + p)


if __name__ == "__main__":
    sys.exit(main())
