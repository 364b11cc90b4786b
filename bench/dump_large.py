#!/usr/bin/env python3
"""Dumps a 1 GB PDF (one page whose content stream is 1 GB of drawing comments) and reports
the dump program's time and peak memory. With --damaged it then breaks the cross-reference
offset and dumps again: qpdf's recovery scans the whole file, which at 1 GB takes many minutes.
usage: dump_large.py [--ours build/bin/pdftk] [--size-mb N] [--damaged]"""
import argparse
import os
import resource
import subprocess
import tempfile
import time


def write_large_pdf(path, size):
    offsets = []
    with open(path, "wb") as out:
        out.write(b"%PDF-1.7\n")
        def obj(body):
            offsets.append(out.tell())
            out.write(b"%d 0 obj\n" % len(offsets) + body + b"\nendobj\n")
        obj(b"<< /Type /Catalog /Pages 2 0 R >>")
        obj(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        obj(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>")
        offsets.append(out.tell())
        out.write(b"4 0 obj\n<< /Length %d >>\nstream\n" % size)
        chunk = b"% filler line of a very large content stream ...............................\n"
        block = chunk * (1 << 20 // len(chunk) + 1)
        written = 0
        while written < size:
            piece = block[: size - written]
            out.write(piece)
            written += len(piece)
        out.write(b"\nendstream\nendobj\n")
        obj(b"<< /Title (A very large document) /Producer (dump_large.py) >>")
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1))
        for offset in offsets:
            out.write(b"%010d 00000 n \n" % offset)
        out.write(b"trailer\n<< /Size %d /Root 1 0 R /Info 5 0 R >>\nstartxref\n%d\n%%%%EOF\n"
                  % (len(offsets) + 1, xref))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "pdftk"))
    parser.add_argument("--size-mb", type=int, default=1024)
    parser.add_argument("--damaged", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "large.pdf")
        write_large_pdf(path, args.size_mb << 20)
        for name, damage in (("intact", False), ("xref lost", True))[: 2 if args.damaged else 1]:
            if damage:
                with open(path, "r+b") as f:
                    f.seek(-60, os.SEEK_END)
                    f.write(b"startxref\n17\n%%EOF\n" + b" " * 40)
            start = time.perf_counter()
            done = subprocess.run([args.ours, path, "dumpdata", "output", "-"], capture_output=True)
            elapsed = time.perf_counter() - start
            peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
            print(f"{name}: {os.path.getsize(path) >> 20} MB file, exit {done.returncode}, "
                  f"{elapsed * 1000:.1f} ms, peak memory so far {peak:.1f} MB")
            print("  " + done.stdout.decode().replace("\n", " | "))


if __name__ == "__main__":
    main()
