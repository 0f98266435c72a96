#!/usr/bin/env python3
"""The test command's summary over the planted faults (planted_faults.cpp).

usage: run_ctest_test.py RUN_CTEST_SCRIPT PLANTED_RUN_FOLDER

Runs scripts/run-ctest.py on the planted program's CTest folder with a case time of a few
seconds, and checks that its summary names each case that crashed, with its signal, the case
the watchdog cut, the case CTest cut with the time limit that applied (that of the case time
given, not of the default), the cases their process never ran, the failed cases (one of them
failed for the umask it left changed, and the case after it passes) and the skipped one, each
failed suite with the program that runs it, and counts them all; CTest's summary stays last.
No home of the planted program's processes is left, those that crashed or were cut included.
"""
import glob
import os
import re
import subprocess
import sys

# The planted hang waits this long; the planted cases that pass take a moment, so it is only
# the time the watchdog gives the hang.
CASE_SECONDS = 10

EXPECTED_FAILED = {
    "PlantedAbort": [
        "PlantedAbort.Aborts: crashed (SIGABRT)",
        "PlantedAbort.ComesAfterTheAbort: did not run: its process ended in PlantedAbort.Aborts",
    ],
    "PlantedHang": [
        f"PlantedHang.Pauses: cut by the watchdog after {CASE_SECONDS} s",
        "PlantedHang.ComesAfterThePause: did not run: its process ended in PlantedHang.Pauses",
    ],
    "PlantedNull": [
        "PlantedNull.Dereferences: crashed (SIGSEGV)",
        "PlantedNull.ComesAfterTheDereference: did not run: its process ended in PlantedNull.Dereferences",
        "PlantedNull.ComesLast: did not run: its process ended in PlantedNull.Dereferences",
    ],
    # A suite's limit is its cases and two more times the case time (cmake/gtest_suites_ctest.cmake).
    "PlantedStop": [f"PlantedStop.Stops: cut by CTest's time limit of {3 * CASE_SECONDS} s"],
    "PlantedPlain": ["PlantedPlain.Fails: failed", "PlantedPlain.LeavesItsUmaskChanged: failed"],
}
EXPECTED_COUNT = ("14 GoogleTest cases in 5 CTest tests: 3 passed, 1 skipped, 2 failed, 2 crashed, "
                  "2 cut by time, 4 did not run.")


def failed_tests(lines):
    """{test: (its first line's text after the name, [its indented lines])} of the summary's
    list of failed tests."""
    tests, current, inside = {}, None, False
    for line in lines:
        if line.startswith("Failed tests ("):
            inside = True
        elif inside and not line.strip():
            break
        elif inside and line.startswith("    "):
            tests[current][1].append(line.strip())
        elif inside and line.startswith("  "):
            current, _, command = line.strip().partition(": ")
            tests[current] = (command, [])
    return tests


def main():
    script, run_folder = sys.argv[1:3]
    environment = dict(os.environ)
    environment.pop("VARNEL_CASE_TIMEOUT", None)
    done = subprocess.run([sys.executable, script, run_folder, "-j", "4", "--timeout", str(CASE_SECONDS)],
                          capture_output=True, text=True, errors="replace", env=environment, timeout=600)
    output = done.stdout + done.stderr
    lines = output.splitlines()
    problems = []
    if done.returncode == 0:
        problems.append("the run of failing tests passed")
    failed = failed_tests(lines)
    if set(failed) != set(EXPECTED_FAILED):
        problems.append(f"failed tests {sorted(failed)}, not {sorted(EXPECTED_FAILED)}")
    for test, expected in EXPECTED_FAILED.items():
        command, cases = failed.get(test, ("", []))
        if not re.search(rf"planted_faults '--gtest_filter={test}\.\*'$", command):
            problems.append(f"{test} is not named with its program: {command!r}")
        if cases != expected:
            problems.append(f"{test} lists {cases}, not {expected}")
    if "  PlantedPlain.Skips: planted skip" not in lines:
        problems.append("the skipped case is not listed with its reason")
    if EXPECTED_COUNT not in lines:
        problems.append(f"no count line {EXPECTED_COUNT!r}")
    homes = []
    for progress in glob.glob(os.path.join(run_folder, "Testing", "gtest", "*.progress")):
        with open(progress, encoding="utf-8", errors="replace") as f:
            homes += [line.rstrip("\n")[len("home "):] for line in f if line.startswith("home ")]
    if len(homes) != len(EXPECTED_FAILED):
        problems.append(f"{len(homes)} progress files name their home, not {len(EXPECTED_FAILED)}")
    left = [home for home in homes if os.path.lexists(home)]
    if left:
        problems.append(f"homes left: {left}")
    summary = [n for n, line in enumerate(lines) if re.match(r"^\d+% tests passed", line)]
    count = lines.index(EXPECTED_COUNT) if EXPECTED_COUNT in lines else len(lines)
    if not summary or summary[0] < count or not any("The following tests FAILED:" in l for l in lines[summary[0]:]):
        problems.append("CTest's summary does not close the output")
    if problems:
        print(output)
        print("\n".join(["Problems with the summary:"] + problems), file=sys.stderr)
        return 1
    print("\n".join(lines[lines.index(next(l for l in lines if l.startswith("Failed tests ("))):]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
