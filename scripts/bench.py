#!/usr/bin/env python3
"""Runs every benchmark of a build folder on one core and judges its figures.

    python3 scripts/bench.py BUILD_FOLDER

Each bench/bench_*.cpp program in BUILD_FOLDER/bin runs in turn and prints its figures as
Google Benchmark does; its JSON results are kept in BUILD_FOLDER/results/. At the end a table
gives each judged figure, its target and whether it was met. The exit status is 1 when a
benchmark failed (gave an error, stopped, or a target names a figure no run gave) or missed
its target.

The targets are the README's (its `make bench` paragraph); they live here and nowhere else.
Before each program its benchmarks are named with what each measures. The figures are only
worth as much as the core they ran on: a short spin before each program and one at the end
measure how much of its core this process got, and the output says so when the core was
shared (wall time well above CPU time).
"""
import fnmatch
import json
import os
import subprocess
import sys
import time

# (benchmark name pattern, figure, comparison ("<", "<=" or ">="), limit, unit shown)
# figure "cpu_time": the CPU time per iteration, in the benchmark's own time unit converted
# to the unit shown; "real_time" likewise the wall time per iteration; any other figure is
# the named counter of the JSON output.
# A pattern is matched against "program/benchmark name" and must match at least one result.
TARGETS = [
    ("bench_codec/BM_AdsbConvertRawToFields", "items_per_second", ">=", 2e6, "/s"),
    ("bench_codec/BM_ParseMbFieldGicb", "items_per_second", ">=", 2e6, "/s"),
    ("bench_ui/BM_ModalWaitTwoSeconds/*", "cpu_percent_of_core", "<", 2.0, "%"),
    ("bench_ui/BM_StaticWaitTenSeconds/*", "cpu_percent_of_core", "<", 2.0, "%"),
    ("bench_testsys/BM_LoadFiveMaps", "cpu_time", "<", 100.0, "ms"),
    ("bench_testsys/BM_SwitchOnSimulated", "cpu_time", "<", 20.0, "us"),
    ("bench_testsys/BM_SaveSequence10000", "cpu_time", "<", 20.0, "ms"),
    ("bench_testsys/BM_LoadSequence10000", "cpu_time", "<", 20.0, "ms"),
    ("bench_testsys/BM_CompareResultLogged*", "rows_per_s", ">=", 1000.0, "/s"),
    ("bench_capture/BM_ReadAdsbFile", "items_per_second", ">=", 1e6, "/s"),
    ("bench_capture/BM_ReadUatFileOfReplyLines", "items_per_second", ">=", 1e6, "/s"),
    ("bench_static/BM_RunStaticAnalysis", "cpu_time", "<", 5.0, "ms"),
    ("bench_static/BM_AnalyzeLoadedStores", "cpu_time", "<", 0.5, "ms"),
    # Its wall time too, against the same bound: the analysis never waits, so its wall time
    # stays near its CPU time (about 0.15 ms of each), and one sleep of the event
    # processing (1 ms or more) misses it.
    ("bench_static/BM_AnalyzeLoadedStores", "real_time", "<", 0.5, "ms"),
    ("bench_latency/BM_LoadAndFourSteps", "cpu_time", "<", 500.0, "ms"),
    ("bench_latency/BM_FourSteps", "cpu_time", "<", 50.0, "ms"),
    ("bench_compliance/BM_CompliancePasses", "cpu_time", "<", 500.0, "ms"),
    ("bench_acquisition/BM_AcquisitionIteration/*", "lines_per_cpu_second", ">=", 200000.0, "/s"),
    # An exchange with an instrument that answers at once, by its wall time: the I/O layer never
    # sleeps in a read (about 0.03 to 0.07 ms of each), and a stall in every read misses it.
    ("bench_io/BM_IoExchange/*", "real_time", "<", 1.0, "ms"),
    # The four performance report pages saved as a PDF: at most 0.3 s of CPU, at most 2.5 MB.
    ("bench_report/BM_ReportPdf", "cpu_time", "<=", 300.0, "ms"),
    ("bench_report/BM_ReportPdf", "pdf_megabytes", "<=", 2.5, "MB"),
    # The three latency graph pages, two noisy series of 600 or 4,500 points a page: at most
    # 1 s of CPU (a flight's measured values swing across the graph from point to point).
    ("bench_report/BM_LatencyGraphsPdf/points:600", "cpu_time", "<=", 1000.0, "ms"),
    ("bench_report/BM_LatencyGraphsPdf/points:4500", "cpu_time", "<=", 1000.0, "ms"),
]

# One line for each benchmark: what it measures. Keyed by "program/benchmark" without the
# arguments; a benchmark missing here is named without a line.
MEASURES = {
    "bench_acquisition/BM_AcquisitionIteration": "one iteration of the dynamic acquisition loop "
    "(10 history records and 1022 NMEA bytes shown, scrambled, written), as log lines per CPU second, "
    "with the ADS-B log holding 0 to 1,000,000 lines",
    "bench_capture/BM_ReadAdsbFile": "reading a 200,000-line ADS-B capture through the static capture reader",
    "bench_capture/BM_ReadUatFileOfReplyLines": "reading a 200,000-line UAT capture of reply lines",
    "bench_codec/BM_AdsbConvertRawToFields": "squitter conversion of the codec exports, messages per second",
    "bench_codec/BM_ParseMbFieldGicb": "GICB register decoding of the codec exports, messages per second",
    "bench_commb/BM_CommbRegisters": "Comm-B decoding over every register the dispatcher decodes itself",
    "bench_commb/BM_CommbRegister05": "Comm-B decoding of register 0,5 (an airborne position field)",
    "bench_compliance/BM_CompliancePasses": "the compliance test's passes over a 300,000-line dynamic log",
    "bench_es/BM_Es260b": "extended-squitter decoding (DO-260B) over a corpus of the common message types",
    "bench_es/BM_EsAdsr": "the same corpus decoded as ADS-R messages",
    "bench_es/BM_EsTisb": "the same corpus decoded as TIS-B messages",
    "bench_io/BM_IoExchange": "a short query written and its short reply read through the I/O layer, from a "
    "simulated instrument that answers at once: serial (a pseudo-terminal), TCP and VXI-11 (wall time)",
    "bench_latency/BM_LoadAndFourSteps": "loading a 10-hour test's ADS-B and NMEA logs and the latency computation",
    "bench_latency/BM_FourSteps": "the latency computation's four steps alone",
    "bench_report/BM_ReportPdf": "the four performance report pages as a PDF (CPU time and file size)",
    "bench_report/BM_LatencyGraphsPdf": "the three latency graph pages as a PDF, two noisy series of 600, "
    "2,125 or 4,500 points a page",
    "bench_static/BM_RunStaticAnalysis": "a whole static analysis run on the largest capture pair",
    "bench_static/BM_AnalyzeLoadedStores": "the static analysis with its report alone (CPU and wall time: it never sleeps)",
    "bench_testsys/BM_LoadFiveMaps": "loading five connection maps of 30,000 rows in all",
    "bench_testsys/BM_SwitchOnSimulated": "switching a relay of a simulated switch of 6,000 rows",
    "bench_testsys/BM_SaveSequence10000": "saving a sequence of 10,000 tests",
    "bench_testsys/BM_LoadSequence10000": "loading a sequence of 10,000 tests",
    "bench_testsys/BM_CompareResultLogged": "a comparison with its results row logged to the results database",
    "bench_ui/BM_LoadAndDisplay200Controls": "loading and displaying a panel of 200 controls (view:1 with the Qt view)",
    "bench_ui/BM_TenThousandCellWrites": "10,000 table cell writes (view:1 with the Qt view)",
    "bench_ui/BM_ModalWaitTwoSeconds": "the share of a core that a modal wait loop takes over 2 s",
    "bench_ui/BM_StaticWaitTenSeconds": "the share of a core that the static tests' waits take over 10 s "
    "(data dump, GPS-fix wait, operator intervention)",
}

# A spin that gets less than this share of its core (CPU time over wall time) means the core
# was shared while the figures were taken.
FAIR_SHARE = 0.9

SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def pin_to_one_core():
    """Pins this process, and so every benchmark it starts, to its last allowed core."""
    try:
        core = max(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {core})
        return f"on core {core} alone"
    except (AttributeError, OSError) as e:
        return f"on every core (pinning to one was refused: {e})"


def core_share(seconds=0.25):
    """The share of its core a CPU-bound spin gets: its CPU time over its wall time."""
    wall0, cpu0 = time.monotonic(), time.thread_time()
    while time.monotonic() - wall0 < seconds:
        pass
    return (time.thread_time() - cpu0) / (time.monotonic() - wall0)


def describe(program, path):
    """Prints one line for each benchmark of a program: what it measures."""
    try:
        listed = subprocess.run([path, "--benchmark_list_tests=true"], capture_output=True,
                                text=True, timeout=60).stdout.split()
    except (OSError, subprocess.SubprocessError):
        listed = []
    names = list(dict.fromkeys(n.split("/")[0] for n in listed))
    print(f"== {program}", flush=True)
    for name in names:
        text = MEASURES.get(f"{program}/{name}")
        print(f"   {name}: {text}." if text else f"   {name}", flush=True)


def run_program(path, out):
    """Runs one benchmark program; its results as a list of JSON entries, and its exit status."""
    if os.path.exists(out):
        os.remove(out)
    status = subprocess.call([path, f"--benchmark_out={out}", "--benchmark_out_format=json"])
    results = []
    try:
        with open(out, encoding="utf-8") as f:
            results = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        pass
    return results, status


def figure_of(entry, figure, unit):
    if figure in ("cpu_time", "real_time"):
        return entry[figure] * SECONDS_PER_UNIT[entry.get("time_unit", "ns")] / SECONDS_PER_UNIT[unit]
    return entry.get(figure)


def shown(value, unit):
    if value is None:
        return "-"
    if unit == "/s":
        for scale, suffix in ((1e6, " M/s"), (1e3, " k/s")):
            if abs(value) >= scale:
                return f"{value / scale:.3g}{suffix}"
        return f"{value:.3g} /s"
    return f"{value:.3g} {unit}"


def met(value, comparison, limit):
    if value is None:
        return False
    return {"<": value < limit, "<=": value <= limit, ">=": value >= limit}[comparison]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = argv[1]
    bin_dir = os.path.join(build, "bin")
    programs = sorted(n for n in os.listdir(bin_dir) if n.startswith("bench_")
                      and os.access(os.path.join(bin_dir, n), os.X_OK)) if os.path.isdir(bin_dir) else []
    if not programs:
        print(f"No benchmark programs in {bin_dir}.", file=sys.stderr)
        return 1
    results_dir = os.path.join(build, "results")
    os.makedirs(results_dir, exist_ok=True)
    where = pin_to_one_core()
    print(f"Benchmarks {where}.", flush=True)
    print('Google Benchmark\'s "Library was built as DEBUG" warning below is about Debian\'s build of the\n'
          "benchmark library itself, not about this build, which is optimised (Release).", flush=True)

    rows = []  # (name, figure text, target text, verdict)
    failed = False
    entries = []  # (program/benchmark name, entry)
    shares = []  # (program about to run, or "end", share of the core a spin got)
    for program in programs:
        describe(program, os.path.join(bin_dir, program))
        shares.append((program, core_share()))
        results, status = run_program(os.path.join(bin_dir, program), os.path.join(results_dir, program + ".json"))
        if status != 0:
            rows.append((program, f"exit status {status}", "exit status 0", "no"))
            failed = True
        for entry in results:
            if entry.get("run_type", "iteration") != "iteration":
                continue
            name = f"{program}/{entry['name']}"
            if entry.get("error_occurred"):
                rows.append((name, entry.get("error_message", "error"), "no error", "no"))
                failed = True
                continue
            entries.append((name, entry))

    shares.append(("end", core_share()))

    judged = set()
    for pattern, figure, comparison, limit, unit in TARGETS:
        matching = [(n, e) for n, e in entries if fnmatch.fnmatchcase(n, pattern)]
        target = f"{comparison} {shown(limit, unit)}"
        if not matching:
            rows.append((pattern, "no result", target, "no"))
            failed = True
        for name, entry in matching:
            judged.add(name)
            value = figure_of(entry, figure, unit)
            label = {"cpu_time": "CPU", "real_time": "wall"}.get(figure, figure)
            ok = met(value, comparison, limit)
            failed |= not ok
            rows.append((name, f"{shown(value, unit)} {label}", target, "yes" if ok else "no"))
    for name, entry in entries:
        if name not in judged:
            rows.append((name, f"{shown(figure_of(entry, 'cpu_time', entry.get('time_unit', 'ns')), entry.get('time_unit', 'ns'))} CPU",
                         "no target", "-"))

    widths = [max(len(r[i]) for r in rows + [("benchmark", "figure", "target", "met")]) for i in range(4)]
    print()
    print("Figures against their targets (one core; they vary with the machine's load):")
    for r in [("benchmark", "figure", "target", "met")] + rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    missed = sum(1 for r in rows if r[3] == "no")
    print(f"\n{missed} missed or failed." if missed else "\nEvery target met.")
    shared = [(p, v) for p, v in shares if v < FAIR_SHARE]
    if shared:
        least = min(v for _, v in shared)
        print(f"\nThe core was shared: a CPU-bound spin got as little as {least:.0%} of it "
              f"(wall time {1 / max(least, 0.01):.1f} times its CPU time), before "
              + ", ".join("the end" if p == "end" else p for p, _ in shared) + ".\n"
              "Other work ran on this core while the figures were taken, so they say little: "
              "run make bench again on a quiet machine.")
    else:
        print(f"\nThe core was not shared: every spin got at least {FAIR_SHARE:.0%} of it.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
