#!/usr/bin/env python3
"""Writes the small PDFs whose dumps are captured in this folder (see README.md).

usage: make_sources.py FOLDER
"""
import sys
from pathlib import Path


def pdf_string(text):
    escaped = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "(" + escaped + ")"


def write_pdf(path, info):
    entries = "".join(f"/{key} {pdf_string(value)} " for key, value in info)
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< " + entries + ">>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode("latin-1")
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R /Info 4 0 R >>\n".encode()
    out += f"startxref\n{xref}\n%%EOF\n".encode()
    Path(path).write_bytes(out)


SOURCES = {
    # An illustration program writes its version under a key that begins like Creator.
    "creator-version": [
        ("Creator", "Adobe Illustrator CC 2017 (Windows)"),
        ("CreatorVersion", "21.0.0"),
        ("Producer", "Adobe PDF library 15.00"),
        ("Title", "Poster"),
    ],
    # Custom keys whose names begin with Title and Author.
    "custom-keys": [
        ("Title", "Minutes"),
        ("Titles", "Minutes; Annex"),
        ("Author", "Ann Smith"),
        ("AuthorEmail", "ann@example.org"),
    ],
    # Values that hold the dump's own tags.
    "values-with-tags": [
        ("Producer", "InfoKey: Creator"),
        ("Keywords", "NumberOfPages: 999"),
        ("Title", "Tags InfoValue: kept"),
        ("Author", "InfoValue: Ann"),
    ],
}

if __name__ == "__main__":
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, info in SOURCES.items():
        write_pdf(folder / f"{name}.pdf", info)
