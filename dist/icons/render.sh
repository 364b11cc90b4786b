#!/bin/sh
# Renders the hicolor PNG icons from the program's SVG. The PNGs are kept in the tree, so a
# build needs no SVG renderer; run this (Debian package librsvg2-bin) after changing the SVG.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" ../../app/resources/folioscope.svg -o "folioscope-$size.png"
done
