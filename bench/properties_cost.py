#!/usr/bin/env python3
"""What every property costs against the default set, in one batch over the same real PDFs.

usage: properties_cost.py [--bin build-rel/bin] [--rounds 5] [--leave "Page Sizes"] [FILE_OR_FOLDER ...]
Runs `folioscope --batch --format jsonl` over the PDFs (default: those under /usr/share/doc),
once with the default properties and once with every property but those left out, in turn for
each round (warm cache, one round first that is not counted), and prints for each the median
wall time, CPU time (folioscope and every helper it waited for), the ratio of the two sets and
the main process's own peak memory (its VmHWM, sampled every 20 ms).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from dump_compare import pdf_files  # noqa: E402


def all_properties(folioscope, leave):
    text = subprocess.run([folioscope, "--help"], capture_output=True, text=True).stdout
    line = re.search(r"Properties \(--properties, in this order\): (.*)\.", text).group(1)
    return [p for p in line.split(", ") if p not in leave]


def run(argv):
    """Wall seconds and the main process's own peak KiB."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        try:
            with open(f"/proc/{process.pid}/status") as status:
                peak = max(peak, int(re.search(r"VmHWM:\s+(\d+)", status.read()).group(1)))
        except (OSError, AttributeError):
            pass
        time.sleep(0.02)
    return time.perf_counter() - start, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default="build-rel/bin")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--leave", action="append", default=None)
    parser.add_argument("paths", nargs="*", default=["/usr/share/doc"])
    args = parser.parse_args()
    folioscope = os.path.join(args.bin, "folioscope")
    leave = args.leave if args.leave is not None else ["Page Sizes"]
    files = list(pdf_files(args.paths))
    with tempfile.NamedTemporaryFile("w", suffix=".list") as listing:
        listing.write("".join(f + "\n" for f in files))
        listing.flush()
        base = [folioscope, "--batch", "-q", "--format", "jsonl", "--files-from", listing.name]
        sets = {"default": base,
                "every property": base + ["--properties", ",".join(all_properties(folioscope, leave))]}
        figures = {name: [] for name in sets}
        for round_number in range(args.rounds + 1):
            for name, argv in sets.items():
                # The CPU time of the run and of the helpers it waited for.
                before = os.times()
                wall, peak = run(argv)
                after = os.times()
                cpu = (after.children_user - before.children_user
                       + after.children_system - before.children_system)
                if round_number > 0:
                    figures[name].append((wall, cpu, peak))
    print(f"{len(files)} files, {args.rounds} rounds; every property leaves out: "
          f"{', '.join(leave) or 'nothing'}")
    print("| set | wall s | CPU s | main process peak MiB |")
    print("|---|---:|---:|---:|")
    medians = {}
    for name, rows in figures.items():
        medians[name] = [statistics.median(column) for column in zip(*rows)]
        wall, cpu, peak = medians[name]
        print(f"| {name} | {wall:.2f} | {cpu:.2f} | {peak / 1024:.1f} |")
    ratio = [a / b for a, b in zip(medians["every property"], medians["default"])]
    print(f"every property / default: wall {ratio[0]:.2f}x, CPU {ratio[1]:.2f}x")


if __name__ == "__main__":
    main()
