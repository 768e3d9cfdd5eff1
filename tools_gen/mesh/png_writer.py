"""RGBA pictures as PNG files, with the standard library only.

    from png_writer import write_png
    write_png("Resources/Textures/Checker.png", 8, 8, lambda x, y: (255, 255, 255, 255) if (x + y) % 2 else (0, 0, 0, 255))

`pixel(x, y)` gives (r, g, b, a) bytes with y running down from the top row.
"""
import os
import struct
import zlib

__all__ = ["png_bytes", "write_png"]


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_bytes(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b""))


def write_png(path, width, height, pixel):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, pixel))
    return path
