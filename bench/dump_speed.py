#!/usr/bin/env python3
"""Times the dump program, one process per file as the extraction run starts it.

usage: dump_speed.py [--ours build/bin/pdftk] [--other-limit N] [--per-file] [FILE_OR_FOLDER ...]
Spawns, for every PDF (default: the PDFs under /usr/share/doc), /bin/true (the floor: the cost of
starting any process), our dump program and pdftk-java's (on the first N files only, it is slow),
each writing its dump to a temporary file, and prints milliseconds per file from one run.
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from dump_compare import pdf_files  # noqa: E402


def spawn_and_wait(argv):
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
               (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(devnull)
    return elapsed * 1000


def time_tool(program, files, dump):
    return [spawn_and_wait([program, path, "dumpdata", "output", dump]) for path in files]


def summary(name, times):
    if not times:
        return f"{name:>12}: no files"
    return (f"{name:>12}: {statistics.mean(times):8.2f} ms/file mean, {statistics.median(times):8.2f} median,"
            f" {max(times):8.2f} max over {len(times)} files")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "pdftk"))
    parser.add_argument("--other", default="/usr/bin/pdftk")
    parser.add_argument("--other-limit", type=int, default=20)
    parser.add_argument("--per-file", action="store_true")
    parser.add_argument("paths", nargs="*", default=["/usr/share/doc"])
    args = parser.parse_args()
    files = list(pdf_files(args.paths))
    with tempfile.TemporaryDirectory() as folder:
        dump = os.path.join(folder, "result.txt")
        floor = time_tool("/bin/true", files, dump)
        ours = time_tool(os.path.abspath(args.ours), files, dump)
        other = time_tool(args.other, files[: args.other_limit], dump) if os.path.exists(args.other) else []
    if args.per_file:
        for i, path in enumerate(files):
            theirs = f"{other[i]:8.2f}" if i < len(other) else "       -"
            print(f"{floor[i]:6.2f} {ours[i]:6.2f} {theirs}  {os.path.getsize(path):>10}  {path}")
    print(summary("/bin/true", floor))
    print(summary("ours", ours))
    print(summary("pdftk-java", other))


if __name__ == "__main__":
    main()
