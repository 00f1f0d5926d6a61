#!/usr/bin/python3
# Writes the page's text faces: DejaVu Sans and its bold, cut down to the characters the game's
# texts use (what its sources and data files hold, with Latin-1 and common punctuation for
# what a table may bring later), as WOFF2. Run with Debian's python3 (fonttools, brotli).
#   fonts.py FONT_DIR OUT_DIR SOURCE_DIR...
import logging
import pathlib
import sys

from fontTools import subset

# (Tables it has no way to cut, such as the font tool's own timestamp, are dropped: no news.)
logging.getLogger('fontTools').setLevel(logging.ERROR)
font_dir, out_dir, *sources = sys.argv[1:]
chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
chars |= set('\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u2190\u2191\u2192\u2193\u20ac\u00d7')
for root in sources:
    for f in pathlib.Path(root).rglob('*'):
        if f.suffix in ('.cpp', '.h', '.json', '.xml', '.txt') and f.is_file():
            chars |= set(f.read_text(encoding='utf-8', errors='ignore'))
text = ''.join(sorted(c for c in chars if c.isprintable()))
for name in ('DejaVuSans', 'DejaVuSans-Bold'):
    options = subset.Options()
    options.flavor = 'woff2'
    options.layout_features = ['kern', 'liga']
    options.name_IDs = ['*']
    options.notdef_outline = True
    font = subset.load_font(f'{font_dir}/{name}.ttf', options)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    subset.save_font(font, f'{out_dir}/{name}.woff2', options)
