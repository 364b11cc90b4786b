#!/usr/bin/env python3
"""Checks the qpdf reader's output against folioscope's, for bench/peers/run.sh.

usage: reader_check.py READER_OUTPUT FOLIOSCOPE_JSONL N DIFFERENCES_FILE

Takes the first N lines of the reader's output (path, version, Title, ..., pages, ...) and
folioscope's `--format jsonl --properties "Title,Number Of Pages"` lines for the same paths,
and compares the page count and the title of every file. Prints one line:

    FILES DIFFER PAGES TITLES NO_INFO_TITLE TRIMMED READER_FAILED FOLIOSCOPE_FAILED MISSING

DIFFER counts the files whose page count or title differ, or that only one of the two read
(MISSING: not in folioscope's output at all). Folioscope trims the values, and takes the XMP
title when the information dictionary has none, which the reader does not: titles equal once
trimmed are counted in TRIMMED, not as differences; NO_INFO_TITLE counts the title differences
where the reader found no title and folioscope shows one. Each differing file is written to
DIFFERENCES_FILE as `path<TAB>what<TAB>reader's<TAB>folioscope's`.
"""
import json
import re
import sys

FIELDS = ("path", "version", "title", "author", "subject", "keywords", "creator", "producer",
          "pages", "size", "modified")
ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


def unescape(text):
    return re.sub(r"\\(x[0-9a-f]{2}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) == 3
                  else ESCAPES.get(m.group(1), m.group(1)), text)


def main():
    reader_output, jsonl, count, differences = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    ours = {}
    with open(jsonl, encoding="utf-8") as f:
        for line in f:
            row = json.loads(line)
            ours[row["path"]] = row
    n = dict.fromkeys(("files", "differ", "pages", "titles", "no_info_title", "trimmed",
                       "reader_failed", "ours_failed", "missing"), 0)
    with open(reader_output, encoding="utf-8", errors="replace") as f, \
            open(differences, "w", encoding="utf-8") as out:
        for line in f:
            if n["files"] == count:
                break
            n["files"] += 1
            cells = [unescape(cell) for cell in line.rstrip("\n").split("\t")]
            row = ours.get(cells[0])
            if row is None:
                n["missing"] += 1
                n["differ"] += 1
                out.write(f"{cells[0]}\tmissing from folioscope's output\t\t\n")
                continue
            reader_failed, ours_failed = len(cells) != len(FIELDS), bool(row.get("error"))
            n["reader_failed"] += reader_failed
            n["ours_failed"] += ours_failed
            if reader_failed or ours_failed:
                # Both failing is agreement; one failing is a difference.
                if reader_failed != ours_failed:
                    n["differ"] += 1
                    out.write(f"{cells[0]}\tonly one read it\t{cells[-1] if reader_failed else ''}"
                              f"\t{row.get('error') or ''}\n")
                continue
            read = dict(zip(FIELDS, cells))
            wrong = []
            our_pages = "" if row.get("pages") is None else str(row["pages"])
            if read["pages"] != our_pages:
                n["pages"] += 1
                wrong.append(("pages", read["pages"], our_pages))
            title, our_title = read["title"], row.get("title") or ""
            if title != our_title:
                if title.strip() == our_title.strip():
                    n["trimmed"] += 1
                else:
                    n["titles"] += 1
                    if not title.strip():
                        n["no_info_title"] += 1
                    wrong.append(("title", title, our_title))
            if wrong:
                n["differ"] += 1
                for what, theirs, mine in wrong:
                    out.write(f"{cells[0]}\t{what}\t{theirs!r}\t{mine!r}\n")
    print(*n.values())


if __name__ == "__main__":
    main()
