#!/usr/bin/env python3
"""Prints the text of one PNG text chunk (tEXt, zTXt or iTXt) found by its keyword.

A reader of its own, sharing nothing with the program: it walks the chunks as the PNG format
lays them out, checks each chunk's CRC, and inflates compressed text with zlib.
Usage: png_text_chunk.py FILE KEYWORD. Exit status 1 when the file is not a sound PNG or the
keyword is missing (with the reason on standard error).
"""
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        if at + 12 > len(data):
            raise ValueError("a chunk is cut short at byte %d" % at)
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        crc = int.from_bytes(data[at + 8 + length:at + 12 + length], "big")
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise ValueError("chunk %r at byte %d is damaged" % (kind, at))
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    raise ValueError("no IEND chunk")


def text_of(kind, body):
    keyword, _, rest = body.partition(b"\0")
    if kind == b"tEXt":
        return keyword, rest.decode("latin-1")
    if kind == b"zTXt":
        if rest[0] != 0:
            raise ValueError("unknown zTXt compression method")
        return keyword, zlib.decompress(rest[1:]).decode("latin-1")
    # iTXt: compression flag, method, language tag, translated keyword, then the text.
    flag, method = rest[0], rest[1]
    rest = rest[2:]
    _, _, rest = rest.partition(b"\0")
    _, _, rest = rest.partition(b"\0")
    if flag:
        if method != 0:
            raise ValueError("unknown iTXt compression method")
        rest = zlib.decompress(rest)
    return keyword, rest.decode("utf-8")


def main():
    path, wanted = sys.argv[1], sys.argv[2].encode("latin-1")
    with open(path, "rb") as f:
        data = f.read()
    seen_image_data = False
    for kind, body in chunks(data):
        if kind == b"IDAT":
            seen_image_data = True
        if kind in (b"tEXt", b"zTXt", b"iTXt"):
            keyword, text = text_of(kind, body)
            if keyword == wanted:
                sys.stderr.write("%s chunk %s the image data\n" %
                                 (kind.decode(), "after" if seen_image_data else "before"))
                sys.stdout.write(text)
                return 0
    sys.stderr.write("no text chunk named %s\n" % wanted.decode("latin-1"))
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (ValueError, zlib.error, IndexError) as e:
        sys.stderr.write("%s\n" % e)
        sys.exit(1)
