#!/usr/bin/env python3
"""Writes small hostile PDFs into a folder, for measuring what one file can cost a run.

    make_hostile.py FOLDER

objstm-bomb.pdf   the document information in an object stream that is deflated twice and
                  inflates to 2 GiB of blanks (a few kilobytes on disk)
deep-tree.pdf     a page tree 30,000 levels deep, without page counts

Measure a run over one of them with measure.py beside this script, for example
    measure.py build/bin/folioscope --batch FOLDER/objstm-bomb.pdf
"""
import os
import sys
import zlib


def classic_pdf(objects, trailer):
    """objects: list of bytes bodies for objects 1..n."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n" + trailer % (len(objects) + 1) + b"\nstartxref\n%d\n%%EOF\n" % xref
    return bytes(out)


def objstm_bomb(blanks=2 << 30):
    info = b"<< /Title (Bomb) >>"
    header = b"5 0 "
    # The stream holds the header and the object, then the blanks: deflate all of it twice.
    packer = zlib.compressobj(9)
    once = packer.compress(header + info)
    chunk = b" " * (1 << 24)
    left = blanks
    while left > 0:
        once += packer.compress(chunk[: min(len(chunk), left)])
        left -= len(chunk)
    once += packer.flush()
    data = zlib.compress(once, 9)
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}

    def add(number, body):
        offsets[number] = len(out)
        out.extend(b"%d 0 obj\n" % number + body + b"\nendobj\n")

    add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    add(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    add(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")
    add(4, b"<< /Type /ObjStm /N 1 /First %d /Filter [/FlateDecode /FlateDecode] /Length %d >>\n"
        b"stream\n" % (len(header), len(data)) + data + b"\nendstream")
    xref_offset = len(out)
    rows = [b"\x00\x00\x00\x00\x00\xff\xff"]
    for number in range(1, 5):
        rows.append(b"\x01" + offsets[number].to_bytes(4, "big") + b"\x00\x00")
    rows.append(b"\x02" + (4).to_bytes(4, "big") + b"\x00\x00")  # 5: in stream 4, index 0
    rows.append(b"\x01" + xref_offset.to_bytes(4, "big") + b"\x00\x00")  # 6: this stream
    table = b"".join(rows)
    out.extend(b"6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Info 5 0 R /Length %d >>\n"
               b"stream\n" % len(table) + table + b"\nendstream\nendobj\n")
    out.extend(b"startxref\n%d\n%%EOF\n" % xref_offset)
    return bytes(out)


def deep_tree(levels=30000):
    # Object 1 the catalog, 2 .. levels+1 the nested page-tree nodes, levels+2 the page.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(levels):
        number = level + 2
        parent = b" /Parent %d 0 R" % (number - 1) if level else b""
        objects.append(b"<< /Type /Pages /Kids [%d 0 R]%s >>" % (number + 1, parent))
    objects.append(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>" % (levels + 1))
    objects.append(b"<< /Title (Deep) >>")
    return classic_pdf(objects, b"<< /Size %%d /Root 1 0 R /Info %d 0 R >>" % (levels + 3))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in (("objstm-bomb.pdf", objstm_bomb), ("deep-tree.pdf", deep_tree)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
