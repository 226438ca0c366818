#!/usr/bin/python3
"""Stands in for the desktop's default handler of web, mail and telephone links (and of
folders): appends each address it is asked to open, exactly as received, to the record
file named by its first argument, one JSON text per line."""
import json
import sys


def main() -> int:
    record, uris = sys.argv[1], sys.argv[2:]
    with open(record, "a", encoding="utf-8") as out:
        for uri in uris:
            out.write(json.dumps(uri) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
