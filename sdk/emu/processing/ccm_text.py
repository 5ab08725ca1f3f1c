#!/usr/bin/env python3
"""Writes CCMText.inc: the texts of the colour-correction enumerations, from data/.

    ccm_text.py --root <repo> --out <file>

CORV_CCM_TEXT(type, enumerator, "text", kelvin): kelvin is the colour temperature a
CCMColorTemperature entry names (GENERAL: 5000, daylight), 0 for the other types."""
import argparse
import os
import re
import sys

PREFIXES = {"CCMColorTemperature": "CORVANTIS_CCM_COLOR_TEMP_", "CCMType": "CORVANTIS_CCM_TYPE_",
            "CCMSensor": "CORVANTIS_CCM_SENSOR_", "CCMColorSpace": "CORVANTIS_CCM_COLOR_SPACE_",
            "CCMApplication": "CORVANTIS_CCM_APPLICATION_"}


def text(ctype, entry):
    if ctype == "CCMSensor":
        return entry
    if entry == "SRGB":
        return "sRGB"
    words = entry.replace("_H_AND_E", "_H&E").split("_")
    out = []
    for w in words:
        if w in ("LED", "H&E") or re.fullmatch(r"\d+K", w):
            out.append(w)
        else:
            out.append(w.capitalize())
    return " ".join(out)


def kelvin(ctype, entry):
    if ctype != "CCMColorTemperature":
        return 0
    m = re.search(r"(\d+)K$", entry)
    return int(m.group(1)) if m else 5000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    sys.path.insert(0, os.path.join(a.root, "data"))
    import load
    lines = ["// Generated from data/ by sdk/emu/processing/ccm_text.py; do not edit.\n"]
    groups = {g.ctype: g for g in load.definition_groups()}
    for t, prefix in PREFIXES.items():
        g = groups[t]
        for (name, _), (enumerator, _) in zip(g.entries, g.cpp_entries):
            entry = name[len(prefix):] if name.startswith(prefix) else name
            lines.append('CORV_CCM_TEXT(%s, %s, "%s", %d)\n' % (t, enumerator, text(t, entry), kelvin(t, entry)))
    data = "".join(lines)
    try:
        with open(a.out, encoding="utf-8") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(a.out), exist_ok=True)
    with open(a.out + ".tmp", "w", encoding="utf-8") as f:
        f.write(data)
    os.replace(a.out + ".tmp", a.out)


if __name__ == "__main__":
    main()
