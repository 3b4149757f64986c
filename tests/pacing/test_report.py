"""The pacing report pools runs correctly: percentiles with runs that never got there, the
derived tutorial milestone, misses against the allowed spread, and bad input refused."""

import io
import json
import math
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

sys.path.insert(0, os.environ.get("PELVORA_TOOLS", os.path.join(os.path.dirname(__file__), "..", "..", "tools", "pacing")))
import report  # noqa: E402

INF = math.inf


def write_lines(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        for r in rows:
            f.write(json.dumps(r) + "\n")


class Percentiles(unittest.TestCase):
    def test_table_of_cases(self):
        cases = [
            ("one value", [5.0], 0.5, 5.0),
            ("between ranks", [10.0, 20.0], 0.5, 15.0),
            ("p10 of ten", [float(v) for v in range(1, 11)], 0.1, 1.9),
            ("unreached runs above the median leave it", [1.0, 2.0, 3.0, INF, INF], 0.5, 3.0),
            ("a median on an unreached run is unreached", [1.0, INF, INF], 0.5, INF),
            ("half reached: between a time and never is never", [1.0, INF], 0.5, INF),
            ("no runs", [], 0.5, None),
        ]
        for what, values, q, expected in cases:
            with self.subTest(what):
                got = report.percentile(values, q)
                if expected is None or expected == INF:
                    self.assertEqual(got, expected)
                else:
                    self.assertAlmostEqual(got, expected)


class Runs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def run_file(self, seed, rows):
        d = os.path.join(self.root, "runs", "seed%d" % seed)
        os.makedirs(d, exist_ok=True)
        write_lines(os.path.join(d, "milestones.jsonl"), rows)

    def test_first_time_counts_and_the_tutorial_goals_end_with_the_last(self):
        path = os.path.join(self.root, "m.jsonl")
        goals = [{"milestone": g, "t": 100.0 + 10 * i, "seed": 1} for i, g in enumerate(report.TUTORIAL_GOALS)]
        write_lines(path, goals + [{"milestone": "counter2_open", "t": 999.0, "seed": 1},
                                   {"milestone": "run_end", "t": 3600.0, "seed": 1}])
        times, end = report.read_milestones(path)
        self.assertEqual(end, 3600.0)
        self.assertEqual(times["counter2_open"], 100.0)
        self.assertEqual(times["tutorial_goals_done"], 140.0)
        # One goal missing: no derived milestone.
        write_lines(path, goals[1:])
        self.assertNotIn("tutorial_goals_done", report.read_milestones(path)[0])

    def test_a_line_that_is_not_json_names_the_file_and_line(self):
        path = os.path.join(self.root, "bad.jsonl")
        with open(path, "w", encoding="utf-8") as f:
            f.write('{"milestone":"a","t":1}\n{not json\n')
        with self.assertRaises(SystemExit) as e:
            report.read_milestones(path)
        self.assertIn("bad.jsonl:2", str(e.exception))

    def test_targets_outside_their_spread_are_misses(self):
        for seed, t in enumerate([90.0, 100.0, 110.0], 1):
            self.run_file(seed, [{"milestone": "early", "t": t}, {"milestone": "late", "t": 3 * t},
                                 {"milestone": "run_end", "t": 600.0}])
        design = os.path.join(self.root, "README.md")
        with open(design, "w", encoding="utf-8") as f:
            f.write("# Tables\n\nProse.\n\n## Pacing targets\n\nA table follows.\n\n"
                    "| milestone | seconds | time | spread | note |\n|---|---|---|---|---|\n"
                    "| early | 90 | 1 min 30 | 0.25 | inside |\n"      # median 100: ratio 1.11
                    "| late | 200 | 3 min 20 | 0.25 | too slow |\n"    # median 300: ratio 1.5
                    "| never | 100 | 1 min 40 | 0.25 | unreached |\n"
                    "\n## Income targets\n\n| seconds | time | income per second |\n|---|---|---|\n| 60 | 1 min | 2 |\n")
        out = os.path.join(self.root, "out")
        argv = ["report.py", "--runs", os.path.join(self.root, "runs"), "--design", design, "--out", out,
                "--hours", "0.2"]
        old = sys.argv
        sys.argv = argv
        try:
            with redirect_stderr(io.StringIO()):
                report.main()
        finally:
            sys.argv = old
        with open(os.path.join(out, "milestones.md"), encoding="utf-8") as f:
            table = f.read()
        against = table.split("## Every milestone")[0]
        rows = {line.split("|")[1].strip(): line for line in against.splitlines() if line.startswith("| ")}
        self.assertIn("| 1.11 | 3/3 | ok |", rows["early"])
        self.assertIn("| 1.50 | 3/3 | **miss** |", rows["late"])
        self.assertIn("not reached", rows["never"])
        self.assertIn("**miss**", rows["never"])
        self.assertIn("2 of 3 targets outside their spread.", table)

    def test_the_target_tables_are_read_from_their_sections_and_bad_rows_refused(self):
        path = os.path.join(self.root, "README.md")
        cases = [
            ("a table of its own", "## Pacing targets\n\n| milestone | seconds | spread |\n|---|---|---|\n"
             "| counter2_open | 137 | 0.25 |\n\n## Other\n\n| milestone | seconds | spread |\n|---|---|---|\n"
             "| x | 1 | 1 |\n", [("counter2_open", 137.0, 0.25)], None),
            ("seconds that are not a number", "## Pacing targets\n\n| milestone | seconds | spread |\n|---|---|---|\n"
             "| first_purchase | soon | 0.25 |\n", None, "README.md:5"),
            ("a row shorter than the header", "## Pacing targets\n\n| milestone | seconds | spread |\n|---|---|---|\n"
             "| first_purchase | 32 |\n", None, "README.md:5"),
            ("no section", "## Something else\n", None, "no section"),
        ]
        for what, text, expected, error in cases:
            with self.subTest(what):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                if error:
                    with self.assertRaises(SystemExit) as e:
                        report.read_targets(path)
                    self.assertIn(error, str(e.exception))
                else:
                    got = [(t["milestone"], t["t"], t["spread"]) for t in report.read_targets(path)]
                    self.assertEqual(got, expected)


if __name__ == "__main__":
    unittest.main()
