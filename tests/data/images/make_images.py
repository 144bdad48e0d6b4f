#!/usr/bin/env python3
"""Writes the image fixtures of the graphics tests byte by byte (TGA, PNG through zlib, BMS).

Pixels follow one formula shared with the tests: see Pixel() below and ExpectedPixel() in
tests/engine/graphics/ImageTestSupport.h. Run from any folder; files land beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pixel(x, y):
    return ((x * 50 + y * 7) & 255, (y * 60 + 3) & 255, (x * y * 11 + 9) & 255, (200 - x * 10 - y * 20) & 255)


def save(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# ----------------------------------------------------------------------------------------------- TGA

def tga_header(image_type, width, height, depth, descriptor, id_length=0):
    return struct.pack("<BBB5sHHHHBB", id_length, 0, image_type, b"\0" * 5, 0, 0, width, height, depth,
                       descriptor)


def tga_pixel(x, y, depth):
    r, g, b, a = pixel(x, y)
    return bytes([b, g, r, a]) if depth == 32 else bytes([b, g, r])


def tga_rows(width, height, bottom_up):
    order = range(height - 1, -1, -1) if bottom_up else range(height)
    return [[(x, y) for x in range(width)] for y in order]


def tga_plain(width, height, depth, bottom_up, id_bytes=b""):
    descriptor = (8 if depth == 32 else 0) | (0 if bottom_up else 0x20)
    data = tga_header(2, width, height, depth, descriptor, len(id_bytes)) + id_bytes
    for row in tga_rows(width, height, bottom_up):
        for x, y in row:
            data += tga_pixel(x, y, depth)
    return data


def tga_rle(width, height, depth, bottom_up):
    """Alternates raw packets of two pixels and repeat packets, which run across rows."""
    descriptor = (8 if depth == 32 else 0) | (0 if bottom_up else 0x20)
    data = tga_header(10, width, height, depth, descriptor)
    stream = [p for row in tga_rows(width, height, bottom_up) for p in row]
    i = 0
    raw = True
    while i < len(stream):
        if raw:
            chunk = stream[i:i + 2]
            data += bytes([len(chunk) - 1]) + b"".join(tga_pixel(x, y, depth) for x, y in chunk)
            i += len(chunk)
        else:
            # A repeat packet of one pixel stays exact for any image.
            x, y = stream[i]
            data += bytes([0x80]) + tga_pixel(x, y, depth)
            i += 1
        raw = not raw
    return data


# ----------------------------------------------------------------------------------------------- PNG

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png_file(width, height, bit_depth, color_type, rows, extra=b"", interlace=0):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def rgba_row(width, y):
    return b"".join(bytes(pixel(x, y)) for x in range(width))


def png_rgba(width, height, extra=b""):
    return png_file(width, height, 8, 6, [rgba_row(width, y) for y in range(height)], extra)


def png_rgb16(width, height):
    rows = []
    for y in range(height):
        row = b""
        for x in range(width):
            r, g, b, _ = pixel(x, y)
            # The low byte is noise that stripping to 8 bits drops.
            row += struct.pack(">HHH", r * 256 + 0x5A, g * 256 + 0xA5, b * 256 + 0x33)
        rows.append(row)
    return png_file(width, height, 16, 2, rows)


def png_gray_trns(width, height):
    # Gray value 77 is transparent; the others keep alpha 255.
    rows = [bytes(77 if (x + y) % 3 == 0 else (x * 40 + y) & 255 for x in range(width)) for y in range(height)]
    return png_file(width, height, 8, 0, rows, png_chunk(b"tRNS", struct.pack(">H", 77)))


def png_gray2(width, height):
    # 2-bit gray: levels 0..3 expand to 0, 85, 170, 255.
    rows = []
    for y in range(height):
        value = 0
        bits = 0
        row = b""
        for x in range(width):
            value = (value << 2) | ((x + y) & 3)
            bits += 2
            if bits == 8:
                row += bytes([value])
                value = bits = 0
        if bits:
            row += bytes([value << (8 - bits)])
        rows.append(row)
    return png_file(width, height, 2, 0, rows)


def png_palette(width, height):
    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30])
    trns = bytes([128, 255, 0])  # entry 3 has no alpha given: opaque
    rows = [bytes((x + 2 * y) & 3 for x in range(width)) for y in range(height)]
    return png_file(width, height, 8, 3, rows, png_chunk(b"PLTE", palette) + png_chunk(b"tRNS", trns))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_interlaced(width, height):
    raw = b""
    for x0, y0, dx, dy in ADAM7:
        xs = list(range(x0, width, dx))
        ys = list(range(y0, height, dy))
        if not xs or not ys:
            continue
        for y in ys:
            raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in xs)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def png_gray_gamma1(width, height):
    # Linear file gamma (gAMA 100000): decoding for a 2.2 screen brightens mid-gray.
    rows = [bytes([128] * width) for _ in range(height)]
    return png_file(width, height, 8, 0, rows, png_chunk(b"gAMA", struct.pack(">I", 100000)))


# ----------------------------------------------------------------------------------------------- BMS

def bms(frames, atlas_tag, atlas_data, chunk=b"ATLAS\0\0\0"):
    data = b"CV_Bm_Seq_v1\0" + struct.pack("<I", len(frames)) + b"RGBA" + chunk + struct.pack("<I", 0)
    for w, h, number, second, left, top, right, bottom in frames:
        data += struct.pack("<IIIIffff", w, h, number, second, left, top, right, bottom)
    return data + atlas_tag + atlas_data


FRAMES = [(2, 1, 3, 0xDEADBEEF, 0.0, 1.0, 0.5, 0.5), (1, 1, 7, 11, 0.5, 1.0, 1.0, 0.5)]
P = bytes([10, 20, 30, 40])
Q = bytes([50, 60, 70, 80])


def main():
    save("bottom_up_24_id5.tga", tga_plain(3, 2, 24, True, b"hello"))
    save("top_down_32.tga", tga_plain(4, 3, 32, False))
    save("top_down_32_rle.tga", tga_rle(5, 3, 32, False))
    save("bottom_up_24_rle.tga", tga_rle(4, 4, 24, True))
    save("rgba.png", png_rgba(5, 4))
    save("rgb16.png", png_rgb16(4, 3))
    save("gray_trns.png", png_gray_trns(6, 2))
    save("gray2.png", png_gray2(5, 2))
    save("palette_trns.png", png_palette(4, 2))
    save("interlaced.png", png_interlaced(9, 9))
    save("gray_gamma1.png", png_gray_gamma1(2, 2))
    # Atlas 2 x 2 coded as the runs (3, P) and (1, Q), with a run of 0 between them.
    rle = struct.pack("<II", 2, 2) + bytes([3]) + P + bytes([0]) + Q + bytes([1]) + Q
    save("two_frames_rle.bms", bms(FRAMES, b"RLE\0", rle))
    atlas = png_rgba(3, 2)
    save("two_frames_png.bms", bms(FRAMES, b"PNG\0", struct.pack("<I", len(atlas)) + atlas))


if __name__ == "__main__":
    main()
