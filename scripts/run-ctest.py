#!/usr/bin/env python3
"""Runs CTest in a build folder and lists every skipped test with the reason it gave.

usage: run-ctest.py BUILD_DIR [CTEST_ARGUMENTS...]

CTest's output goes through as it comes, except its summary ("NN% tests passed, ..." to the
end), which is held back until the list of skipped tests is out: the summary stays the closing
lines. The exit code is CTest's.
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SUMMARY = re.compile(r"^\d+% tests passed")
# GoogleTest's skip: "<file>:<line>: Skipped", the reason, then "[  SKIPPED ] <test>".
SKIP_START = re.compile(r"^.*:\d+: Skipped\s*$")
SKIP_END = re.compile(r"^\[  SKIPPED \]")
MAX_REASON = 300


def reason(output):
    """The reasons a test's output gives for its skips, joined; empty when it gives none."""
    reasons, current = [], None
    for line in output.splitlines():
        if SKIP_START.match(line):
            current = []
        elif current is not None and SKIP_END.match(line):
            text = " ".join(part.strip() for part in current if part.strip())
            if text and text not in reasons:
                reasons.append(text)
            current = None
        elif current is not None:
            current.append(line)
    text = "; ".join(reasons)
    return text if len(text) <= MAX_REASON else text[: MAX_REASON - 3] + "..."


def skipped_tests(junit_path):
    """(name, reason) of each skipped test in CTest's JUnit file, in name order."""
    try:
        root = ET.parse(junit_path).getroot()
    except (OSError, ET.ParseError):
        return None
    skipped = []
    for case in root.iter("testcase"):
        if case.get("status") == "run" or case.find("skipped") is None:
            continue
        out = case.find("system-out")
        skipped.append((case.get("name", "?"), reason(out.text or "" if out is not None else "")))
    return sorted(skipped)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build_dir = sys.argv[1]
    junit = os.path.join(os.path.abspath(build_dir), "Testing", "skips-junit.xml")
    try:
        os.remove(junit)
    except FileNotFoundError:
        pass
    # A passed (or skipped) test's output is cut at 1 kB by default; the reason may come later.
    command = ["ctest", *sys.argv[2:], "--test-output-size-passed", "65536", "--output-junit", junit]
    held = []
    with subprocess.Popen(command, cwd=build_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace", bufsize=1) as ctest:
        for line in ctest.stdout:
            if held or SUMMARY.match(line):
                held.append(line)
            else:
                sys.stdout.write(line)
                sys.stdout.flush()
    code = ctest.returncode
    skipped = skipped_tests(junit)
    if skipped is None:
        print("(The list of skipped tests is not available: CTest wrote no readable " + junit + ".)\n")
    elif skipped:
        print(f"Skipped tests ({len(skipped)}) and why:")
        for name, why in skipped:
            print(f"  {name}: {why or 'no reason in its output'}")
        print()
    sys.stdout.write("".join(held))
    sys.stdout.flush()
    return code


if __name__ == "__main__":
    sys.exit(main())
