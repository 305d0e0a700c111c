#!/usr/bin/python3
# Anchor: the one-voucher Letter page drawn with ReportLab into one PDF of many pages, with
# the CJK font embedded as a subset and compressed page streams, as our PDF is written.
# The drawing operations come from `cairo_voucher --describe N` on standard input.
#   cairo_voucher --describe 100 | /usr/bin/python3 reportlab_voucher.py [pages]
import os
import sys
import tempfile
import time

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT_FILE = "/usr/share/fonts/truetype/arphic/uming.ttc"
PAGE_HEIGHT = 792.0
SCALE = 72.0 / 96.0  # layout pixels to points
ASCENT = 0.8  # of the font size: top of the line to the baseline


def read_pages(stream):
    pages, ops = [], []
    for line in stream.read().split("\n"):
        if line == "P":
            pages.append(ops)
            ops = []
        elif line.startswith("L\t"):
            x1, y1, x2, y2, gray = (float(v) for v in line.split("\t")[1:6])
            ops.append(("L", x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, gray / 255.0))
        elif line.startswith("T\t"):
            _, x, y, px, align, width, clip, text = line.split("\t", 7)
            ops.append(("T", float(x), float(y), float(px), align, float(width), float(clip), text))
    return pages


def draw(c, ops):
    gray = None
    for op in ops:
        if op[0] == "L":
            _, x1, y1, x2, y2, g = op
            if g != gray:
                c.setStrokeGray(g)
                gray = g
            c.line(x1 * SCALE, PAGE_HEIGHT - y1 * SCALE, x2 * SCALE, PAGE_HEIGHT - y2 * SCALE)
            continue
        _, x, y, px, align, width, clip, text = op
        size = px * SCALE
        baseline = PAGE_HEIGHT - (y * SCALE + size * ASCENT)
        c.setFont("UMing", size)
        if clip > 0:
            c.saveState()
            p = c.beginPath()
            p.rect(x * SCALE, PAGE_HEIGHT - (y + 15) * SCALE, clip * SCALE, 15 * SCALE)
            c.clipPath(p, stroke=0, fill=0)
        if align == "left":
            c.drawString(x * SCALE, baseline, text)
        elif align == "right":
            c.drawRightString((x + width) * SCALE, baseline, text)
        else:
            c.drawCentredString((x + width / 2) * SCALE, baseline, text)
        if clip > 0:
            c.restoreState()
    c.showPage()


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    pages = read_pages(sys.stdin)
    pdfmetrics.registerFont(TTFont("UMing", FONT_FILE, subfontIndex=0))
    fd, path = tempfile.mkstemp(suffix=".pdf")
    os.close(fd)
    start = time.perf_counter()
    c = canvas.Canvas(path, pagesize=(612, 792), pageCompression=1)
    for i in range(count):
        draw(c, pages[i % len(pages)])
    c.save()
    seconds = time.perf_counter() - start
    os.remove(path)
    print("ReportLab PDF              %.0f pages/s" % (count / seconds))


if __name__ == "__main__":
    main()
