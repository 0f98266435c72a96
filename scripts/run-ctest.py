#!/usr/bin/env python3
"""Runs CTest in a build folder and lists every test case that did not pass: skipped (with the
reason it gave), failed, crashed, cut by time, or not run because a case before it ended its
process; each failed test with the command that runs it again.

usage: run-ctest.py BUILD_DIR [CTEST_ARGUMENTS...]

CTest's output goes through as it comes, except its summary ("NN% tests passed, ..." to the
end), which is held back until the lists and the count of cases are out: the summary stays the
closing lines. The exit code is CTest's.

A CTest test of a GoogleTest program runs some of its cases (cmake/gtest_suites.cmake) and
writes GoogleTest's report of them to Testing/gtest/<test>.xml, and beside it the progress of
its cases, <test>.progress (tests/test_main.cpp). The cases are read from the report; where a
process ended before writing it, from the progress file and the program's list of cases
(<program>.gtest-list in the test's working folder): the case that was running when it ended
crashed or was cut by time, and the cases after it did not run. A test of another kind is
judged from CTest's JUnit file.

CTest's --timeout is a case's time: the script hands it to the test programs, whose watchdog
ends a case that runs longer, as VARNEL_CASE_TIMEOUT, and to the listing of the tests, whose
time limits follow from it.

A test program removes the home it made for its run (tests/test_main.cpp) as it ends; one
that a crash or a kill ended has left it, and its progress file names it ("home <folder>"):
once CTest is done, the script removes each such home that is still there.
"""
import collections
import fnmatch
import json
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import xml.etree.ElementTree as ET

SUMMARY = re.compile(r"^\d+% tests passed")
# In CTest's summary: "\t  7 - Suite (Timeout)".
FAILED_TEST = re.compile(r"^\s*\d+ - (.+) \((.+)\)\s*$")
# GoogleTest's skip: "<file>:<line>: Skipped", the reason, then "[  SKIPPED ] <test>".
SKIP_START = re.compile(r"^.*:\d+: Skipped\s*$")
SKIP_END = re.compile(r"^\[  SKIPPED \] (\S+)")
# The folder a test program makes for its home (tests/test_main.cpp).
HOME_NAME = re.compile(r"^test-home\.[A-Za-z0-9]{6}$")
MAX_REASON = 300

# What became of a case; the order of the count.
PASSED, SKIPPED, FAILED, CRASHED, CUT, NOT_RUN = "passed", "skipped", "failed", "crashed", "cut by time", "did not run"
OUTCOMES = (PASSED, SKIPPED, FAILED, CRASHED, CUT, NOT_RUN)


def shorten(text):
    return text if len(text) <= MAX_REASON else text[: MAX_REASON - 3] + "..."


def skip_reasons(output):
    """{case: reason} of the skips a test's output shows."""
    reasons, current = {}, None
    for line in output.splitlines():
        end = SKIP_END.match(line)
        if SKIP_START.match(line):
            current = []
        elif current is not None and end:
            text = " ".join(part.strip() for part in current if part.strip())
            if text:
                reasons[end.group(1)] = shorten(text)
            current = None
        elif current is not None:
            current.append(line)
    return reasons


def reason(output):
    """The reasons a test's output gives for its skips, joined; empty when it gives none."""
    return shorten("; ".join(dict.fromkeys(skip_reasons(output).values())))


def skip_reason(message):
    """A skip's text without the "file:line" GoogleTest puts first and the scoped traces it
    adds after it, on one line."""
    message = message.split("Google Test trace:", 1)[0]
    lines = [line.strip() for line in message.splitlines()]
    if lines and re.match(r"^\S+:\d+$", lines[0]):
        lines = lines[1:]
    return shorten(" ".join(line for line in lines if line))


class Test:
    """A CTest test as CTest lists it; for a GoogleTest program, where its report, progress
    file and list of cases are and which of the cases it runs."""

    def __init__(self, entry):
        self.name = entry.get("name", "?")
        self.command = list(entry.get("command") or [])
        properties = {p.get("name"): p.get("value") for p in entry.get("properties", [])}
        self.timeout = properties.get("TIMEOUT")
        self.report = self.filter = self.list_file = None
        for argument in self.command[1:]:
            if argument.startswith("--gtest_output=xml:"):
                self.report = argument[len("--gtest_output=xml:"):]
            elif argument.startswith("--gtest_filter="):
                self.filter = argument[len("--gtest_filter="):]
        if self.report:
            # The build writes the list into the test's working folder, named after the program.
            folder = properties.get("WORKING_DIRECTORY") or os.path.dirname(self.command[0])
            self.list_file = os.path.join(folder, os.path.basename(self.command[0]) + ".gtest-list")

    @property
    def progress(self):
        return self.report[: -len(".xml")] + ".progress" if self.report and self.report.endswith(".xml") else None

    def runs(self, case):
        """Whether GoogleTest's --gtest_filter of the test lets the case run."""
        positive, _, negative = (self.filter or "*").partition("-")
        def matches(patterns):
            return any(fnmatch.fnmatchcase(case, p) for p in patterns.split(":") if p)
        return matches(positive or "*") and not matches(negative)

    def rerun(self):
        """The command that runs the test again, from the folder the script was started in."""
        words = []
        for n, word in enumerate(self.command):
            if n == 0 and os.path.isabs(word):
                relative = os.path.relpath(word)
                if not relative.startswith(".."):
                    word = relative if os.sep in relative else os.path.join(".", relative)
            if not word.startswith("--gtest_output="):
                words.append(shlex.quote(word))
        return " ".join(words)


def listed_tests(build_dir, environment):
    """({name: Test} of the tests CTest knows in build_dir, or None; [names two tests share]).
    Listed in the environment the tests run in: their time limits follow VARNEL_CASE_TIMEOUT
    (cmake/gtest_suites_ctest.cmake). Configuring refuses a suite name two programs give a
    suite (cmake/gtest_suites.cmake); a build folder not configured since one was written still
    has them."""
    try:
        listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True,
                                 text=True, errors="replace", check=True, env=environment)
        entries = json.loads(listing.stdout).get("tests", [])
    except (OSError, subprocess.CalledProcessError, ValueError):
        return None, []
    tests, shared = {}, []
    for entry in entries:
        test = Test(entry)
        if test.name in tests:
            shared.append(test.name)
        tests[test.name] = test
    return tests, shared


def junit_results(junit_path):
    """{test: (status, output)} from CTest's JUnit file, status "run", "fail", "skipped" or
    "notrun"; None when it cannot be read."""
    try:
        root = ET.parse(junit_path).getroot()
    except (OSError, ET.ParseError):
        return None
    results = {}
    for case in root.iter("testcase"):
        out = case.find("system-out")
        status = case.get("status", "run")
        if status != "run" and case.find("skipped") is not None:
            status = "skipped"
        results[case.get("name", "?")] = (status, out.text or "" if out is not None else "")
    return results


def read_report(path):
    """[(case, outcome, reason)] of a GoogleTest report, or None when there is none whole."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None  # none, or half written: its process ended first
    cases = []
    for case in root.iter("testcase"):
        if case.get("status", "run") != "run":
            continue
        full = f"{case.get('classname', '?')}.{case.get('name', '?')}"
        skip = case.find("skipped")
        if case.find("failure") is not None or case.find("error") is not None:
            cases.append((full, FAILED, ""))
        elif skip is not None or case.get("result") == "skipped":
            cases.append((full, SKIPPED, skip_reason(skip.get("message", "") if skip is not None else "")))
        else:
            cases.append((full, PASSED, ""))
    return cases


def remove_left_home(progress_lines):
    """Removes the home the progress file names where its process left it: a folder of a test
    home's name, this user's, not a link."""
    folder = next((line[len("home "):] for line in progress_lines if line.startswith("home ")), None)
    if not folder or not os.path.isabs(folder) or not HOME_NAME.match(os.path.basename(folder)):
        return
    try:
        st = os.lstat(folder)
    except OSError:
        return  # removed as its process ended
    if stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid():
        shutil.rmtree(folder, ignore_errors=True)


def read_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]
    except OSError:
        return None


class Progress:
    """What a test program's progress file says: the cases that ended and how, the case that
    was running at its end, and how it ended (a watchdog's cut, a signal, a sanitizer)."""

    def __init__(self, lines):
        self.ended, self.started, self.running, self.last = {}, set(), None, None
        self.timeout = self.signal = None
        self.sanitizer = False
        for line in lines:
            word, _, rest = line.partition(" ")
            if word == "start":
                self.running = rest
                self.started.add(rest)
            elif word == "end":
                case, _, outcome = rest.rpartition(" ")
                self.ended[case] = {"passed": PASSED, "failed": FAILED, "skipped": SKIPPED}.get(outcome, FAILED)
                self.running, self.last = None, case
            elif word == "timeout":
                self.timeout = rest.rpartition(" ")[2]
            elif word == "signal" and self.signal is None:
                self.signal = rest
            elif word == "sanitizer":
                self.sanitizer = True

    def end(self, ctest_status, ctest_timeout):
        """(outcome, how) of the process's end: CUT or CRASHED."""
        if self.timeout is not None:
            return CUT, f"cut by the watchdog after {self.timeout} s"
        if ctest_status == "Timeout":
            limit = f" of {ctest_timeout:g} s" if isinstance(ctest_timeout, (int, float)) else ""
            return CUT, f"cut by CTest's time limit{limit}"
        if self.signal:
            return CRASHED, f"crashed ({self.signal})"
        if self.sanitizer:
            return CRASHED, "a sanitizer's report ended its process (see the test's output)"
        return CRASHED, "ended its process" + (f" (CTest: {ctest_status})" if ctest_status else "")


class Verdict:
    """What became of a test's cases: [(case, outcome, note)], and a note on the test itself
    where its failure is not a case's."""

    def __init__(self):
        self.cases, self.note, self.unknown = [], None, False


def judge_gtest(test, status, ctest_status, output):
    """The cases of a GoogleTest test, from its report or, where it has none, from its
    progress and its program's list of cases."""
    verdict = Verdict()
    reported = read_report(test.report)
    lines = read_lines(test.progress) if test.progress else None
    progress = Progress(lines if lines is not None else [])
    if reported is not None:
        verdict.cases = reported
        if status == "fail" and not any(outcome == FAILED for _, outcome, _ in reported):
            # Its cases are done: what failed came after them, at the process's end.
            known = progress.timeout is not None or progress.signal or progress.sanitizer
            how = progress.end(ctest_status, test.timeout)[1] if known else f"CTest says {ctest_status or 'failed'}"
            verdict.note = f"after its cases: {how}"
        return verdict
    listed = read_lines(test.list_file)
    if listed is None:
        verdict.note = f"its process wrote no report, and its list of cases ({test.list_file}) is missing"
        verdict.unknown = True
        return verdict
    reasons = skip_reasons(output)
    outcome, how = progress.end(ctest_status, test.timeout)
    if progress.running is not None:
        not_run = f"its process ended in {progress.running}"
    else:
        where = f"after {progress.last}" if progress.started else "before its first case"
        verdict.note = f"{where}: {how}"
        not_run = f"its process ended {where}"
    for case in filter(test.runs, listed):
        if case in progress.ended:
            verdict.cases.append((case, progress.ended[case], reasons.get(case, "")))
        elif case == progress.running:
            verdict.cases.append((case, outcome, how))
        else:
            verdict.cases.append((case, NOT_RUN, not_run))
    return verdict


def main():
    if len(sys.argv) < 2:
        print(next(line for line in __doc__.splitlines() if line.startswith("usage:")), file=sys.stderr)
        return 2
    build_dir = sys.argv[1]
    ctest_args = sys.argv[2:]
    junit = os.path.join(os.path.abspath(build_dir), "Testing", "skips-junit.xml")
    reports = os.path.join(os.path.abspath(build_dir), "Testing", "gtest")
    try:
        os.remove(junit)
    except FileNotFoundError:
        pass
    shutil.rmtree(reports, ignore_errors=True)  # only this run's reports count
    environment = dict(os.environ)
    for n, argument in enumerate(ctest_args[:-1]):
        if argument == "--timeout":
            try:
                environment["VARNEL_CASE_TIMEOUT"] = str(max(1, round(float(ctest_args[n + 1]))))
            except ValueError:
                pass
    tests, shared = listed_tests(build_dir, environment)
    # A passed (or skipped) test's output is cut at 1 kB by default; the reason may come later.
    command = ["ctest", *ctest_args, "--test-output-size-passed", "65536", "--output-junit", junit]
    held = []
    with subprocess.Popen(command, cwd=build_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace", bufsize=1, env=environment) as ctest:
        for line in ctest.stdout:
            if held or SUMMARY.match(line):
                held.append(line)
            else:
                sys.stdout.write(line)
                sys.stdout.flush()
    code = ctest.returncode
    for test in (tests or {}).values():
        if test.progress:
            remove_left_home(read_lines(test.progress) or [])
    ctest_status = {}
    for line in held:
        failed = FAILED_TEST.match(line)
        if failed:
            ctest_status[failed.group(1)] = failed.group(2)

    results = junit_results(junit)
    if results is None:
        print("(The lists of skipped and failed tests are not available: CTest wrote no readable " + junit + ".)\n")
        results = {}
    if tests is None:
        print("(CTest's list of tests is not available: the cases of its GoogleTest programs are not counted.)\n")
        tests = {}
    counts = collections.Counter()
    gtests = unknown = 0
    skipped, failed = [], []  # [(name, reason)], [(test name, rerun command, note, [(case, how)])]
    for name, (status, output) in sorted(results.items()):
        test = tests.get(name)
        if test is not None and test.report:
            gtests += 1
            verdict = judge_gtest(test, status, ctest_status.get(name), output)
            counts.update(outcome for _, outcome, _ in verdict.cases)
            unknown += verdict.unknown
            skipped += [(case, why) for case, outcome, why in verdict.cases if outcome == SKIPPED]
            bad = [(case, {FAILED: "failed", NOT_RUN: f"did not run: {how}"}.get(outcome, how))
                   for case, outcome, how in verdict.cases if outcome not in (PASSED, SKIPPED)]
            if bad or verdict.note or status == "fail":
                failed.append((name, test.rerun(), verdict.note, bad))
        elif status == "skipped":
            skipped.append((name, reason(output)))
        elif status not in ("run",):
            rerun = test.rerun() if test is not None else ""
            failed.append((name, rerun, ctest_status.get(name, status), []))

    if skipped:
        print(f"Skipped tests ({len(skipped)}) and why:")
        for name, why in sorted(skipped):
            print(f"  {name}: {why or 'no reason in its output'}")
        print()
    if failed:
        print(f"Failed tests ({len(failed)}), each with the command that runs it again "
              "(a case alone: --gtest_filter=Suite.Case):")
        for name, rerun, note, cases in failed:
            print(f"  {name}: {rerun}" if rerun else f"  {name}")
            if note:
                print(f"    {note}")
            for case, how in cases:
                print(f"    {case}: {how}")
        print()
    if shared:
        print(f"Tests of one name in two programs ({len(shared)}): {', '.join(sorted(set(shared)))}. Their "
              "reports are one file, so the run fails; configure the build folder again to find them.\n")
        code = code or 1
    if gtests:
        cases = sum(counts.values())
        extra = "".join(f", {counts[o]:,} {o}" for o in (CRASHED, CUT, NOT_RUN) if counts[o])
        if unknown:
            extra += f"; the cases of {unknown} of those tests are not counted: their lists are missing"
        print(f"{cases:,} GoogleTest cases in {gtests} CTest tests: {counts[PASSED]:,} passed, "
              f"{counts[SKIPPED]:,} skipped, {counts[FAILED]:,} failed{extra}.\n")
    sys.stdout.write("".join(held))
    sys.stdout.flush()
    return code


if __name__ == "__main__":
    sys.exit(main())
