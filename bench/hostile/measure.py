#!/usr/bin/env python3
"""Runs a command and reports its wall time, its own peak memory and the largest peak memory of
any program it started (each read from /proc every 5 ms, so a very short-lived child may be
missed).

    measure.py [--kill-after SECONDS] COMMAND...
"""
import os
import subprocess
import sys
import time


def peak_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def descendants(pid):
    found = []
    try:
        children = open("/proc/%d/task/%d/children" % (pid, pid)).read().split()
    except OSError:
        return found
    for child in map(int, children):
        found.append(child)
        found.extend(descendants(child))
    return found


def main():
    args = sys.argv[1:]
    kill_after = None
    if args[0] == "--kill-after":
        kill_after = float(args[1])
        args = args[2:]
    start = time.monotonic()
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    own = children = 0
    seen = set()
    while process.poll() is None:
        own = max(own, peak_kib(process.pid))
        for child in descendants(process.pid):
            seen.add(child)
            children = max(children, peak_kib(child))
        if kill_after is not None and time.monotonic() - start > kill_after:
            process.kill()
        time.sleep(0.005)
    elapsed = time.monotonic() - start
    err = process.stderr.read().decode(errors="replace").strip().splitlines()
    print("%.2f s, own peak %d MiB, largest child peak %d MiB, %d children, exit %d"
          % (elapsed, own // 1024, children // 1024, len(seen), process.returncode))
    for line in err[:4]:
        print("   ", line[:200])


if __name__ == "__main__":
    main()
