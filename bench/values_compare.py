#!/usr/bin/env python3
"""Compares Folioscope's file details and PDF version with pdfinfo and exiftool on real PDFs.

usage: values_compare.py --folioscope BIN [--folioscope BIN ...] [--list FILE] [--show N]
                         [FILE_OR_FOLDER ...]

Each BIN is run as `BIN --batch --properties "PDF Version,Title,Author,Subject,Keywords"` from a
copy in a folder of its own, without the dump program beside it, so the Title and Author cells
hold the file details alone (the run reports the missing program and goes on). Folders are
searched for *.pdf (default: /usr/share/doc). Needs poppler-utils and libimage-exiftool-perl.

Per column it counts the files whose value agrees with
- pdfinfo, which reads the document information dictionary only, and
- exiftool, taking its Info value and, where that is missing or empty, its XMP value
  (XMP-dc:Title x-default else the first alternative, XMP-dc:Creator joined with "; ",
  XMP-dc:Description, XMP-pdf:Keywords).
Values are compared with control characters written as &#N; (as Folioscope writes them) and
without trailing blanks (the text layout pads cells). exiftool splits Info Keywords at commas; they
are joined again with ", ". The first N differences per column are listed.

Last measured (2026-12-08): 257 PDFs from Debian 12 documentation packages (mostly TeX, also
Distiller, Ghostscript, ReportLab, Quartz, cairo, Skia), agreement before -> after the reading of
XMP where the Info dictionary is silent and the header search in the first 1,024 bytes:
  vs pdfinfo:  Version 255 -> 256, Title 257 -> 255, Author 257 -> 256, Subject 257 -> 257,
               Keywords 257 -> 256 (pdfinfo reads no XMP)
  vs exiftool: Version 255 -> 256, Title 254 -> 256, Author 255 -> 256, Subject 256 -> 256,
               Keywords 252 -> 253
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

COLUMNS = ["PDF Version", "Title", "Author", "Subject", "Keywords"]


def pdf_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                for name in sorted(names):
                    full = os.path.join(folder, name)
                    if name.lower().endswith(".pdf") and os.path.isfile(full):
                        yield full
        else:
            yield path


def normal(text):
    text = re.sub(r"[\x00-\x1f]", lambda m: "&#%d;" % ord(m.group(0)), text or "")
    return text.rstrip(" ")


def folioscope_values(binary, files):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "folioscope")
        shutil.copy(binary, copy)
        done = subprocess.run([copy, "--batch", "--properties", ",".join(COLUMNS)] + files,
                              stdin=subprocess.DEVNULL, capture_output=True)
    lines = done.stdout.decode("utf-8", "replace").split("\r\n")
    header = [cell.rstrip(" ") for cell in lines[0].split("\t")]
    values = {}
    for line in lines[1:]:
        if not line:
            continue
        cells = [cell.rstrip(" ") for cell in line.split("\t")]
        row = dict(zip(header, cells))
        values[row["Filename"]] = row
    return values


def pdfinfo_values(path):
    done = subprocess.run(["pdfinfo", "-enc", "UTF-8", path], stdin=subprocess.DEVNULL,
                          capture_output=True)
    values = {}
    for line in done.stdout.decode("utf-8", "replace").split("\n"):
        key, _, value = line.partition(":")
        if key in ("Title", "Author", "Subject", "Keywords"):
            values[key] = line[17:]  # after the padded key
        elif key == "PDF version":
            values["PDF Version"] = "PDF-" + value.strip()
    return values


def text(value):
    if isinstance(value, list):
        return "; ".join(text(item) for item in value)
    return "" if value is None else str(value)


def xmp_alternative(record, name):
    if name in record:
        return text(record[name])
    for key in record:
        if key.startswith(name + "-"):
            return text(record[key])
    return ""


def exiftool_values(files):
    values = {}
    for start in range(0, len(files), 100):
        done = subprocess.run(
            ["exiftool", "-j", "-G1", "-a", "-charset", "filename=UTF8", "-PDF:all", "-XMP-dc:all",
             "-XMP-pdf:all", "-FileName", "-Directory"] + files[start:start + 100],
            stdin=subprocess.DEVNULL, capture_output=True)
        for record in json.loads(done.stdout.decode("utf-8", "replace") or "[]"):
            path = record.get("SourceFile")
            keywords = record.get("PDF:Keywords")
            info = {
                "Title": text(record.get("PDF:Title")),
                "Author": text(record.get("PDF:Author")),
                "Subject": text(record.get("PDF:Subject")),
                "Keywords": ", ".join(keywords) if isinstance(keywords, list) else text(keywords),
            }
            xmp = {
                "Title": xmp_alternative(record, "XMP-dc:Title"),
                "Author": text(record.get("XMP-dc:Creator")),
                "Subject": xmp_alternative(record, "XMP-dc:Description"),
                "Keywords": text(record.get("XMP-pdf:Keywords")),
            }
            row = {key: info[key] or xmp[key] for key in info}
            version = text(record.get("PDF:PDFVersion"))
            row["PDF Version"] = "PDF-" + version if version else ""
            row["xmp"] = xmp
            values[path] = row
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folioscope", action="append", required=True)
    parser.add_argument("--list", help="a file naming one PDF per line")
    parser.add_argument("--show", type=int, default=10)
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    if args.list:
        with open(args.list, encoding="utf-8") as names:
            files = [line.rstrip("\n") for line in names if line.strip()]
    else:
        files = list(pdf_files(args.paths or ["/usr/share/doc"]))
    files = [os.path.abspath(path) for path in files]
    print(f"{len(files)} files")
    pdfinfo = {path: pdfinfo_values(path) for path in files}
    exiftool = exiftool_values(files)
    for binary in args.folioscope:
        ours = folioscope_values(binary, files)
        print(f"\n== {binary}")
        print(f"{'column':12} {'pdfinfo':>12} {'exiftool':>12}")
        differences = {}
        for column in COLUMNS:
            agree = {"pdfinfo": 0, "exiftool": 0}
            for path in files:
                mine = normal(ours.get(path, {}).get(column, ""))
                for peer, values in (("pdfinfo", pdfinfo), ("exiftool", exiftool)):
                    theirs = normal(values.get(path, {}).get(column, ""))
                    if mine == theirs:
                        agree[peer] += 1
                    else:
                        differences.setdefault((column, peer), []).append((path, mine, theirs))
            print(f"{column:12} {agree['pdfinfo']:>8}/{len(files)} {agree['exiftool']:>8}/{len(files)}")
        for (column, peer), rows in sorted(differences.items()):
            print(f"\n{column} differs from {peer} in {len(rows)} files:")
            for path, mine, theirs in rows[:args.show]:
                print(f"  {path}\n    ours:   {mine[:100]!r}\n    {peer}: {theirs[:100]!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
