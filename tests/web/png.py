"""Reading 8-bit RGB/RGBA PNG files (what chromium's screenshots and the desktop's headless
screenshots are) into rows of RGB pixels, and comparing two pictures by content."""

import struct
import zlib


def decode(data):
    """(width, height, pixels): pixels is a bytes object of width*height*3 RGB values."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack("!I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack("!IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(width * height * 3)
    prev = bytearray(stride)
    at = 0
    for y in range(height):
        f = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        elif f != 0:
            raise ValueError(f"bad PNG filter {f}")
        if channels == 3:
            out[y * width * 3:(y + 1) * width * 3] = line
        else:
            row = out[y * width * 3:(y + 1) * width * 3]
            row[0::3] = line[0::4]
            row[1::3] = line[1::4]
            row[2::3] = line[2::4]
            out[y * width * 3:(y + 1) * width * 3] = row
        prev = line
    return width, height, bytes(out)


def blocks(picture, cols, rows):
    """The mean colour of each of cols x rows equal blocks, row by row from the top."""
    width, height, px = picture
    out = []
    for by in range(rows):
        for bx in range(cols):
            x0, x1 = bx * width // cols, (bx + 1) * width // cols
            y0, y1 = by * height // rows, (by + 1) * height // rows
            s = [0, 0, 0]
            for y in range(y0, y1):
                row = px[(y * width + x0) * 3:(y * width + x1) * 3]
                s[0] += sum(row[0::3])
                s[1] += sum(row[1::3])
                s[2] += sum(row[2::3])
            n = max(1, (x1 - x0) * (y1 - y0))
            out.append((s[0] / n, s[1] / n, s[2] / n))
    return out


def compare(a, b, cols=27, rows=48):
    """Block means of two pictures of the same screen: (mean difference, worst block
    difference, spread of a's blocks) in levels of 0..255. Pictures of different sizes are
    compared on the same grid."""
    ba, bb = blocks(a, cols, rows), blocks(b, cols, rows)
    diffs = [sum(abs(p - q) for p, q in zip(x, y)) / 3 for x, y in zip(ba, bb)]
    lum = [sum(x) / 3 for x in ba]
    mean = sum(lum) / len(lum)
    spread = (sum((v - mean) ** 2 for v in lum) / len(lum)) ** 0.5
    return sum(diffs) / len(diffs), max(diffs), spread
