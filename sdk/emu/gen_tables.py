#!/usr/bin/env python3
"""Writes the emulator's private tables from data/.

    python3 sdk/emu/gen_tables.py --root <repo> --out <dir>

<dir>/GenApiEnumText.inc: one CORV_GENAPI_ENUM_TEXT(Enum, enumerator, "text") line per entry
of every GenApi enum, for the E<Enum>Class text conversions.
"""

import argparse
import os
import sys


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    sys.path.insert(0, os.path.join(args.root, "data"))
    import load

    lines = ["// Generated from data/ by sdk/emu/gen_tables.py; do not edit.\n"]
    for enum in load.genapi_enums():
        for name, _value in enum.cpp_entries:
            lines.append('CORV_GENAPI_ENUM_TEXT(%s, %s, "%s")\n' % (enum.ctype, name, name))
    os.makedirs(args.out, exist_ok=True)
    write_if_changed(os.path.join(args.out, "GenApiEnumText.inc"), "".join(lines))


if __name__ == "__main__":
    main()
