#!/usr/bin/env python3
"""How soon the first row of a streamed list comes: one name on standard input, the next only
DELAY seconds later; prints the time from the first name to the first row.

    bench/stream_first_row.py build/bin/folioscope build/bin/Samples [DELAY]
"""
import select
import subprocess
import sys
import time

program, samples = sys.argv[1], sys.argv[2]
delay = float(sys.argv[3]) if len(sys.argv) > 3 else 4.0
run = subprocess.Popen(
    [program, "--batch", "-q", "--files-from", "-", "--format", "jsonl", "--properties", "Title"],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
start = time.monotonic()
run.stdin.write(f"{samples}/Field Handbook.pdf\n".encode())
run.stdin.flush()
sent_second = False
while True:
    # The second name follows DELAY seconds after the first, whether or not a row came.
    ready, _, _ = select.select([run.stdout], [], [], 0.01)
    if ready:
        run.stdout.readline()
        print(f"first row after {time.monotonic() - start:.3f} s")
        break
    if not sent_second and time.monotonic() - start >= delay:
        run.stdin.write(f"{samples}/Untitled Scan.pdf\n".encode())
        run.stdin.close()
        sent_second = True
if not sent_second:
    run.stdin.close()
run.wait()
