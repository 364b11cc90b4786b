#!/usr/bin/env python3
"""Writes HAND-M.CUR, the pointing-hand cursor shown over push buttons (32x32, 32-bit)."""
import struct
import sys

ART = """
.....##.........................
....#..#........................
....#..#........................
....#..#........................
....#..#........................
....#..###......................
....#..#..###...................
....#..#..#..##.................
.##.#..#..#..#.#................
#..##..#..#..#..#...............
#...#.........#..#..............
.#..#............#..............
..#..............#..............
..#..............#..............
...#.............#..............
...#............#...............
....#...........#...............
....#..........#................
.....#.........#................
.....#.........#................
.....###########................
"""


def main(path):
    rows = [r for r in ART.strip("\n").split("\n")]
    size = 32
    grid = [[" "] * size for _ in range(size)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            grid[y][x] = ch
    # Fill the inside of the outline white, scanning each row between its outer edges.
    for y in range(size):
        xs = [x for x in range(size) if grid[y][x] == "#"]
        if len(xs) >= 2:
            for x in range(xs[0] + 1, xs[-1]):
                if grid[y][x] == ".":
                    grid[y][x] = "w"
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            ch = grid[y][x]
            if ch == "#":
                pixels += bytes((0, 0, 0, 255))
            elif ch == "w":
                pixels += bytes((255, 255, 255, 255))
            else:
                pixels += bytes((0, 0, 0, 0))
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            transparent = grid[y][x] not in "#w"
            bits = (bits << 1) | (1 if transparent else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    hot_x, hot_y = 6, 0
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "HAND-M.CUR")
