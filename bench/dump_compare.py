#!/usr/bin/env python3
"""Compares the dump program with pdftk-java's dump_data_utf8 on real PDF files.

usage: dump_compare.py [--ours build/bin/pdftk] [--verbose] [FILE_OR_FOLDER ...]
Folders are searched for *.pdf (default: /usr/share/doc). For each file both programs dump to
standard output; the InfoKey/InfoValue pairs (order aside) and NumberOfPages must agree. Our
"&#N;" references are decoded and pdftk-java's values that run onto following lines are joined
before comparing. Files that only one program can read are counted apart.
"""
import argparse
import os
import re
import subprocess
import sys

SECTION_STARTS = (b"InfoBegin", b"InfoKey:", b"PdfID0:", b"PdfID1:", b"NumberOfPages:",
                  b"PageMediaBegin", b"BookmarkBegin", b"PageLabelBegin")


def parse(dump, decode_references):
    info, pages, key, in_value = {}, None, None, False
    for line in dump.split(b"\n"):
        if in_value and not line.startswith(SECTION_STARTS):
            info[key] += "\n" + line.decode("utf-8", "replace")
            continue
        in_value = False
        if line.startswith(b"InfoKey: "):
            key = line[9:].decode("utf-8", "replace")
        elif line.startswith(b"InfoValue: ") and key is not None:
            info[key] = line[11:].decode("utf-8", "replace")
            in_value = not decode_references
        elif line.startswith(b"NumberOfPages: "):
            pages = line[15:].strip().decode()
    if decode_references:
        unescape = lambda text: re.sub(r"&#(\d+);", lambda m: chr(int(m.group(1))), text)
        info = {unescape(k): unescape(v) for k, v in info.items()}
    return info, pages


def run(command):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired:
        return -1, b""


def pdf_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                for name in sorted(names):
                    if name.lower().endswith(".pdf"):
                        yield os.path.join(folder, name)
        else:
            yield path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "pdftk"))
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("paths", nargs="*", default=["/usr/share/doc"])
    args = parser.parse_args()

    counts = {"files": 0, "agree": 0, "differ": 0, "only ours": 0, "only pdftk-java": 0, "neither": 0}
    pairs = pairs_agreeing = 0
    for path in pdf_files(args.paths):
        counts["files"] += 1
        theirs_code, theirs_out = run(["pdftk", path, "dump_data_utf8", "output", "-"])
        ours_code, ours_out = run([args.ours, path, "dumpdata", "output", "-"])
        theirs_ok = theirs_code == 0 and b"NumberOfPages:" in theirs_out
        ours_ok = ours_code == 0
        if not (theirs_ok and ours_ok):
            kind = "neither" if not (theirs_ok or ours_ok) else "only ours" if ours_ok else "only pdftk-java"
            counts[kind] += 1
            print(f"{kind}: {path}")
            continue
        their_info, their_pages = parse(theirs_out, decode_references=False)
        our_info, our_pages = parse(ours_out, decode_references=True)
        pairs += len(their_info)
        pairs_agreeing += sum(1 for k, v in their_info.items() if our_info.get(k) == v)
        if their_info == our_info and their_pages == our_pages:
            counts["agree"] += 1
            if args.verbose:
                print(f"agree: {path}")
            continue
        counts["differ"] += 1
        print(f"DIFFER: {path}")
        for k in sorted(set(their_info) | set(our_info)):
            if their_info.get(k) != our_info.get(k):
                print(f"  {k!r}: pdftk-java {their_info.get(k)!r} / ours {our_info.get(k)!r}")
        if their_pages != our_pages:
            print(f"  NumberOfPages: pdftk-java {their_pages} / ours {our_pages}")
    print(" ".join(f"{k}={v}" for k, v in counts.items()) + f" info-pairs={pairs} agreeing-pairs={pairs_agreeing}")
    return 1 if counts["differ"] else 0


if __name__ == "__main__":
    sys.exit(main())
