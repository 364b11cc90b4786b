#!/usr/bin/env python3
"""A campaign of damaged copies of real PDFs through the batch mode, every property chosen.

    mutants.py FOLIOSCOPE SOURCE_LIST COUNT FOLDER [SEED]

Writes COUNT mutants of the PDFs named in SOURCE_LIST (one path a line) into FOLDER: bytes
flipped, runs of bytes overwritten, cut short, a slice repeated or dropped. Then runs
`FOLIOSCOPE --batch --properties all -j 2 --format jsonl` over them under GNU time and checks that
the run ends without a crash, that every mutant has exactly one row, that no row names a file
that is not its own, and how much memory the program and its helpers took at most.
"""
import json
import os
import random
import subprocess
import sys


def mutate(data, rng):
    data = bytearray(data)
    kind = rng.randrange(5)
    if not data:
        return bytes(data), "empty"
    if kind == 0:  # flip a few bytes
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        return bytes(data), "flip"
    if kind == 1:  # overwrite a run with junk
        at = rng.randrange(len(data))
        length = rng.randint(1, 4096)
        data[at:at + length] = bytes(rng.randrange(256) for _ in range(min(length, len(data) - at)))
        return bytes(data), "overwrite"
    if kind == 2:  # cut short
        return bytes(data[:rng.randrange(len(data))]), "cut"
    if kind == 3:  # repeat a slice
        at = rng.randrange(len(data))
        piece = data[at:at + rng.randint(1, 65536)]
        return bytes(data[:at] + piece * rng.randint(2, 20) + data[at:]), "repeat"
    at = rng.randrange(len(data))  # drop a slice
    return bytes(data[:at] + data[at + rng.randint(1, 65536):]), "drop"


def main():
    program, source_list, count, folder = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 2026)
    sources = [line.strip() for line in open(source_list) if line.strip()]
    os.makedirs(folder, exist_ok=True)
    kinds = {}
    paths = []
    for i in range(count):
        source = sources[i % len(sources)]
        with open(source, "rb") as f:
            data, kind = mutate(f.read(), rng)
        kinds[kind] = kinds.get(kind, 0) + 1
        path = os.path.join(folder, "m%05d-%s.pdf" % (i, kind))
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    listing = os.path.join(folder, "list.txt")
    with open(listing, "w") as f:
        f.write("\n".join(paths) + "\n")
    out = os.path.join(folder, "rows.jsonl")
    run = subprocess.run(["/usr/bin/time", "-v", program, "--batch", "--properties", "all",
                          "-j", "2", "--format", "jsonl", "--files-from", listing, "-o", out],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                         errors="replace")
    peak_kb = 0
    wall = ""
    for line in run.stderr.splitlines():
        if "Maximum resident set size" in line:
            peak_kb = int(line.split(":")[1])
        if "Elapsed (wall clock)" in line:
            wall = line.split(": ", 1)[1]
    rows = [json.loads(line) for line in open(out) if line.strip()]
    seen = [row.get("path") for row in rows]
    failed = sum(1 for row in rows if row.get("error"))
    print("mutants: %d (%s)" % (count, ", ".join("%s %d" % kv for kv in sorted(kinds.items()))))
    print("exit status: %d (0 all read, 1 some could not be read, 3 some need a password; else a fault)"
          % run.returncode)
    print("rows: %d, distinct paths: %d, missing: %d, not ours: %d, with an error: %d"
          % (len(rows), len(set(seen)), len(set(paths) - set(seen)), len(set(seen) - set(paths)),
             failed))
    print("wall: %s, largest process's peak: %d MB" % (wall, peak_kb // 1024))
    ok = run.returncode in (0, 1, 3) and len(rows) == count and set(seen) == set(paths)
    print("verdict: %s" % ("no crash, one row each" if ok else "FAULT"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
