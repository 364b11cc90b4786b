#!/usr/bin/env python3
"""Watches the processes below PID until PID ends, for bench/peers/run.sh's memory table.

usage: tree_peak.py PID [INTERVAL_SECONDS]

Every INTERVAL (default 0.2 s) it finds PID's descendants through /proc/*/stat and reads their
VmHWM (each process's own peak resident set) and their proportional set size (Pss, from
smaps_rollup: pages shared between processes, such as the libraries', are divided among them,
so the sum counts them once). When PID is gone it prints one line:

    LARGEST_KB NAME TOGETHER_KB PROCESSES

LARGEST_KB is the highest VmHWM seen of any one descendant and NAME its program (no spaces); TOGETHER_KB
the highest sum of the descendants' Pss at one sample; PROCESSES how many were seen. A
process that starts and ends between two samples is missed: GNU time's figure covers those,
as long as their parent waited for them.
"""
import os
import sys
import time


def parents():
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The program name is in parentheses and may hold spaces: fields follow the last ")".
        found[int(entry)] = int(stat[stat.rfind(")") + 2:].split()[1])
    return found


def descendants(root):
    children = {}
    for pid, ppid in parents().items():
        children.setdefault(ppid, []).append(pid)
    todo, seen = [root], []
    while todo:
        for child in children.get(todo.pop(), []):
            seen.append(child)
            todo.append(child)
    return seen


def status(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("Name", "VmHWM"):
                    values[key] = value.strip()
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    values["Pss"] = line.split()[1]
        # The kernel's name is cut at 15 characters: the program's own is in its command line.
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            program = f.read().split(b"\0")[0]
        if program:
            values["Name"] = os.path.basename(program.decode(errors="replace"))
    except OSError:
        return None
    return values


def main():
    root = int(sys.argv[1])
    interval = float(sys.argv[2]) if len(sys.argv) > 2 else 0.2
    largest, largest_name, together = 0, "-", 0
    seen = set()
    while os.path.exists(f"/proc/{root}"):
        now = 0
        for pid in descendants(root):
            values = status(pid)
            if not values or "VmHWM" not in values:
                continue  # ended, or a zombie
            seen.add(pid)
            hwm = int(values["VmHWM"].split()[0])
            now += int(values.get("Pss", "0"))
            if hwm > largest:
                largest, largest_name = hwm, values.get("Name", "?").replace(" ", "_")
        together = max(together, now)
        time.sleep(interval)
    print(largest, largest_name, together, len(seen))


if __name__ == "__main__":
    main()
