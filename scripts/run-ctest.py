#!/usr/bin/env python3
"""Runs CTest in a build folder and lists every skipped test case with the reason it gave.

usage: run-ctest.py BUILD_DIR [CTEST_ARGUMENTS...]

CTest's output goes through as it comes, except its summary ("NN% tests passed, ..." to the
end), which is held back until the list of skipped cases, the failed ones and the count of
cases are out: the summary stays the closing lines. The exit code is CTest's.

A CTest test of a GoogleTest program runs a suite of cases (cmake/gtest_suites.cmake) and
writes GoogleTest's report of them to Testing/gtest/; the cases are read from there. A test
without a report (not a GoogleTest program, or one that ended before writing it) is judged
from CTest's JUnit file.
"""
import os
import re
import shutil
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


def report_name(test):
    """The report file a CTest test writes: its name with "/" as "_"."""
    return test.replace("/", "_") + ".xml"


def skipped_tests(junit_path, reported):
    """(name, reason) of each skipped test in CTest's JUnit file that wrote no report of its
    own (those in `reported` did)."""
    try:
        root = ET.parse(junit_path).getroot()
    except (OSError, ET.ParseError):
        return None
    skipped = []
    for case in root.iter("testcase"):
        if case.get("status") == "run" or case.find("skipped") is None:
            continue
        if report_name(case.get("name", "?")) in reported:
            continue
        out = case.find("system-out")
        skipped.append((case.get("name", "?"), reason(out.text or "" if out is not None else "")))
    return skipped


def skip_reason(message):
    """A skip's text without the "file:line" GoogleTest puts first and the scoped traces it
    adds after it, on one line."""
    message = message.split("Google Test trace:", 1)[0]
    lines = [line.strip() for line in message.splitlines()]
    if lines and re.match(r"^\S+:\d+$", lines[0]):
        lines = lines[1:]
    text = " ".join(line for line in lines if line)
    return text if len(text) <= MAX_REASON else text[: MAX_REASON - 3] + "..."


def read_reports(folder):
    """The GoogleTest reports in folder: (file names, passed, [(case, reason)] skipped, [case]
    failed)."""
    files, passed, skipped, failed = set(), 0, [], []
    try:
        names = sorted(os.listdir(folder))
    except FileNotFoundError:
        names = []
    for name in names:
        if not name.endswith(".xml"):
            continue
        try:
            root = ET.parse(os.path.join(folder, name)).getroot()
        except (OSError, ET.ParseError):
            continue  # half written: the test that wrote it failed, and CTest says so
        files.add(name)
        for case in root.iter("testcase"):
            if case.get("status", "run") != "run":
                continue
            full = f"{case.get('classname', '?')}.{case.get('name', '?')}"
            skip = case.find("skipped")
            if case.find("failure") is not None or case.find("error") is not None:
                failed.append(full)
            elif skip is not None or case.get("result") == "skipped":
                skipped.append((full, skip_reason(skip.get("message", "") if skip is not None else "")))
            else:
                passed += 1
    return files, passed, skipped, failed


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build_dir = sys.argv[1]
    junit = os.path.join(os.path.abspath(build_dir), "Testing", "skips-junit.xml")
    reports = os.path.join(os.path.abspath(build_dir), "Testing", "gtest")
    try:
        os.remove(junit)
    except FileNotFoundError:
        pass
    shutil.rmtree(reports, ignore_errors=True)  # only this run's reports count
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
    reported, passed, skipped, failed = read_reports(reports)
    cases = passed + len(skipped) + len(failed)
    case_skips = len(skipped)
    others = skipped_tests(junit, reported)
    if others is None:
        print("(The list of skipped tests is not available: CTest wrote no readable " + junit + ".)\n")
    else:
        skipped = sorted(skipped + others)
    if skipped:
        print(f"Skipped tests ({len(skipped)}) and why:")
        for name, why in skipped:
            print(f"  {name}: {why or 'no reason in its output'}")
        print()
    if failed:
        print(f"Failed test cases ({len(failed)}):")
        for name in sorted(failed):
            print(f"  {name}")
        print()
    if reported:
        print(f"{cases:,} GoogleTest cases in {len(reported)} CTest tests: {passed:,} passed, "
              f"{case_skips:,} skipped, {len(failed):,} failed.\n")
    sys.stdout.write("".join(held))
    sys.stdout.flush()
    return code


if __name__ == "__main__":
    sys.exit(main())
