#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes core/cp932table.cpp, the double-byte half of CP932 that the program
# reads its files with, from Python's cp932 codec; glibc's iconv (CP932) and
# ICU (windows-31j, Qt's converter) read every pair the same.
#   scripts/cp932table.py                 writes core/cp932table.cpp
#   scripts/cp932table.py --check         exit 1 when the file differs
import pathlib
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
PER_LINE = 12

HEADER = """\
// SPDX-License-Identifier: MIT
// The double-byte half of CP932 as the system's converter reads it (its
// windows-31j table): a row per lead byte 0x81-0x9F and 0xE0-0xFC, a column
// per trail byte 0x40-0x7E and 0x80-0xFC; 0 where the pair is no character
// (a row's missing end is 0 too).
// Made by scripts/cp932table.py; tst_cp932 reads every pair both ways and compares.
#include "core/cp932table.h"

namespace {
// clang-format off
const char16_t rows[][Cp932::TrailBytes] = {
"""


def character(lead, trail):
    try:
        text = bytes([lead, trail]).decode("cp932")
    except UnicodeDecodeError:
        return 0
    return ord(text) if len(text) == 1 else 0


def table():
    out = [HEADER]
    empty = []
    places = []
    for lead in LEADS:
        row = [character(lead, trail) for trail in TRAILS]
        while row and row[-1] == 0:
            row.pop()
        if not row:
            empty.append(lead)
            places.append(None)
            continue
        places.append(len(places) - len(empty))
        out.append(f"    // 0x{lead:02X}\n    {{\n")
        for start in range(0, len(row), PER_LINE):
            line = ", ".join(f"0x{c:04X}" for c in row[start : start + PER_LINE])
            out.append(f"        {line},\n")
        out.append("    },\n")
    out.append("};\n// clang-format on\n} // namespace\n\nnamespace Cp932 {\n")
    names = ", ".join(f"0x{lead:02X}" for lead in empty[:-1]) + f" and 0x{empty[-1]:02X}"
    out.append(f"// Lead bytes {names} begin no character.\n")
    out.append("const char16_t *const pairTable[LeadBytes] = {\n")
    for place in places:
        out.append("    nullptr,\n" if place is None else f"    rows[{place}],\n")
    out.append("};\n} // namespace Cp932\n")
    return "".join(out)


def main():
    target = pathlib.Path(__file__).resolve().parent.parent / "core" / "cp932table.cpp"
    text = table()
    if "--check" in sys.argv[1:]:
        if target.read_text(encoding="utf-8") != text:
            print(f"{target} differs from what scripts/cp932table.py makes", file=sys.stderr)
            return 1
        return 0
    target.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
