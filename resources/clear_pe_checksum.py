#!/usr/bin/env python3
"""Sets the checksum field of a PE image's optional header to 0, in place.

The MinGW-w64 linker always computes an image checksum; the client's executable carries
none (0 means "not set"), so this runs on the linked image. Nothing else is changed.
Usage: clear_pe_checksum.py <image>
"""
import struct
import sys

# Offset of CheckSum inside the optional header, the same for PE32 and PE32+.
CHECKSUM_OFFSET = 64


def clear_checksum(path):
    with open(path, "r+b") as image:
        data = image.read()
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise ValueError(f"{path}: not an executable image")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        optional = pe_offset + 4 + 20  # signature, file header
        if len(data) < optional + CHECKSUM_OFFSET + 4 or data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE header")
        (magic,) = struct.unpack_from("<H", data, optional)
        if magic not in (0x10B, 0x20B):
            raise ValueError(f"{path}: unknown optional header 0x{magic:x}")
        image.seek(optional + CHECKSUM_OFFSET)
        image.write(b"\0\0\0\0")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: clear_pe_checksum.py <image>")
    try:
        clear_checksum(sys.argv[1])
    except (OSError, ValueError) as error:
        sys.exit(f"clear_pe_checksum: {error}")
