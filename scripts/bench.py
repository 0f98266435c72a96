#!/usr/bin/env python3
"""Runs every benchmark of a build folder on one core and judges its figures.

    python3 scripts/bench.py BUILD_FOLDER

Each bench/bench_*.cpp program in BUILD_FOLDER/bin runs in turn and prints its figures as
Google Benchmark does; its JSON results are kept in BUILD_FOLDER/results/. At the end a table
gives each judged figure, its target and whether it was met. The exit status is 1 when a
benchmark failed (gave an error, stopped, or a target names a figure no run gave) or missed
its target.

The targets are the README's (its `make bench` paragraph); they live here and nowhere else.
"""
import fnmatch
import json
import os
import subprocess
import sys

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
    # The four performance report pages saved as a PDF: at most 0.3 s of CPU, at most 2.5 MB.
    ("bench_report/BM_PdfExport/graphs:0", "cpu_time", "<=", 300.0, "ms"),
    ("bench_report/BM_PdfExport/graphs:0", "pdf_megabytes", "<=", 2.5, "MB"),
]

SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def pin_to_one_core():
    """Pins this process, and so every benchmark it starts, to its last allowed core."""
    try:
        core = max(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {core})
        return f"on core {core} alone"
    except (AttributeError, OSError) as e:
        return f"on every core (pinning to one was refused: {e})"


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

    rows = []  # (name, figure text, target text, verdict)
    failed = False
    entries = []  # (program/benchmark name, entry)
    for program in programs:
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
