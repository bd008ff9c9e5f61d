"""The summary that ends scripts/test: one row per suite, then the totals alone on the last line.

Usage: test-summary.py STEPS

STEPS holds one line per step of scripts/test, tab-separated: kind ("setup", "suite" or "ctest"),
name, exit status (or "skipped" when it did not run), seconds, log, JUnit file of a CTest run.
A CTest run counts the GoogleTest tests inside each of its tests (the Windows tests are a few
CTest tests of many GoogleTest tests each); a skipped test gives the reason it printed. Any other
suite counts as one test. A failed setup step counts as a failure. Exits 1 when anything failed.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_COUNTS = {
    "passed": re.compile(r"^\[  PASSED  \] (\d+) tests?\.", re.M),
    "failed": re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below", re.M),
    "skipped": re.compile(r"^\[  SKIPPED \] (\d+) tests?, listed below", re.M),
}
SKIP_REASON = re.compile(r": Skipped\n(.*)")


def ctest_counts(junit):
    """Passed, failed and skipped tests of a CTest run, and the reasons of the skipped ones."""
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    reasons = []
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        output = case.findtext("system-out") or ""
        inside = {key: sum(map(int, pattern.findall(output))) for key, pattern in GTEST_COUNTS.items()}
        if case.get("status") == "fail" and not inside["failed"]:
            inside["failed"] = 1  # crashed, timed out, or not a GoogleTest program
        if not any(inside.values()):
            inside[{"run": "passed", "notrun": "skipped"}.get(case.get("status"), "failed")] = 1
        for key in counts:
            counts[key] += inside[key]
        reasons += [reason.strip() for reason in SKIP_REASON.findall(output)]
    return counts, sorted(set(reasons))


def main(steps_file):
    rows = []
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    for line in open(steps_file, encoding="utf-8"):
        kind, name, status, seconds, _log, junit = line.rstrip("\n").split("\t")
        reasons = []
        if status == "skipped":
            if kind == "setup":
                continue
            counts = {"passed": 0, "failed": 0, "skipped": 1}
            reasons = ["not run: an earlier step failed"]
        elif kind == "ctest":
            try:
                counts, reasons = ctest_counts(junit)
            except (OSError, ElementTree.ParseError):
                counts = {"passed": 0, "failed": 1, "skipped": 0}
                reasons = []
            if status != "0" and not counts["failed"]:
                counts["failed"] = 1
        elif kind == "setup":
            if status == "0":
                continue
            counts = {"passed": 0, "failed": 1, "skipped": 0}
        else:
            counts = {"passed": int(status == "0"), "failed": int(status != "0"), "skipped": 0}
        for key in totals:
            totals[key] += counts[key]
        skipped = str(counts["skipped"]) + (f" ({'; '.join(reasons)})" if reasons else "")
        rows.append((name, str(counts["passed"]), str(counts["failed"]), skipped, f"{seconds} s"))

    header = ("suite", "passed", "failed", "skipped", "time")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(width) if i in (0, 3) else cell.rjust(width)
                        for i, (cell, width) in enumerate(zip(row, widths))).rstrip())
    print()
    print(f"{totals['passed']} passed, {totals['failed']} failed, {totals['skipped']} skipped")
    return 1 if totals["failed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
