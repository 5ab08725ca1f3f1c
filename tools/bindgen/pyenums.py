"""Python IntEnum classes for the SDK's enumerations, from the data tables.

Each enumeration becomes one IntEnum whose members are its module constants without their
common prefix (``PixelFormat.Mono8`` for ``PixelFormat_Mono8``); member values are read from
_PyCorv's constants at creation, so the enums and the int constants cannot disagree. The
classes are built on first use (building 255 enums at import would cost more than the rest
of the package)."""
from __future__ import annotations

import keyword


def _class_name(e) -> str:
    t = e.ctype
    if e.kind == "feature" and t.endswith("Enums"):
        return t[:-5]
    if e.kind == "tl" and t.endswith("Enum"):
        return t[:-4]
    return t


def _prefix(e, cls: str) -> str:
    names = [n for n, _ in e.entries]
    if e.kind in ("feature", "tl"):
        base = e.ctype[:-5] if e.ctype.endswith("Enums") else e.ctype[:-4]
        return base + "_"
    if len(names) < 2:
        return ""
    # longest common prefix that ends with "_" (CORVANTIS_ERR_ for the error codes)
    p = names[0]
    for n in names[1:]:
        while not n.startswith(p):
            p = p[:-1]
    return p[: p.rfind("_") + 1]


def _member(name: str, prefix: str) -> str:
    m = name[len(prefix):] if prefix and name.startswith(prefix) else name
    if not m.isidentifier() or keyword.iskeyword(m) or (m.startswith("_") and m.endswith("_")):
        return name
    return m


def specs(data, taken=()) -> list[tuple[str, str, list[tuple[str, str]]]]:
    """[(class name, SDK type, [(member, constant name)])] for every enumeration.

    A name already used by a proxy class, a constant or a feature enumeration keeps the
    SDK's type name (the transport layer's DeviceTypeEnum beside the camera's DeviceType)."""
    taken = set(taken)
    out = []
    enums = sorted(data.all_enums(), key=lambda e: e.kind != "feature")
    for e in enums:
        cls = _class_name(e)
        if cls in taken:
            cls = e.ctype
        if cls in taken:
            continue
        taken.add(cls)
        prefix = _prefix(e, cls)
        members, seen = [], set()
        for const, _ in e.entries:
            m = _member(const, prefix)
            if m in seen:
                m = const
            seen.add(m)
            members.append((m, const))
        out.append((cls, e.ctype, members))
    return out


def module_text(data, taken=()) -> str:
    L = ["", "", "# Enumerations as IntEnum classes, built on first use (see _enum)",
         "_ENUM_SPECS = {"]
    for cls, ctype, members in specs(data, taken):
        body = ", ".join(f"({m!r}, {c!r})" for m, c in members)
        L.append(f"    {cls!r}: ({ctype!r}, ({body},)),")
    L.append("}")
    L.append("")
    L.append("# the typed enumeration node class of each SDK enum type -> its IntEnum class name")
    L.append("_ENUM_OF_CTYPE = {ctype: name for name, (ctype, _) in _ENUM_SPECS.items()}")
    L.append("")
    L.append("")
    L.append("def _enum(name):")
    L.append('    """The IntEnum class ``name`` (built once, then cached)."""')
    L.append("    cls = _ENUMS.get(name)")
    L.append("    if cls is None:")
    L.append("        import enum")
    L.append("        ctype, members = _ENUM_SPECS[name]")
    L.append("        cls = enum.IntEnum(name, [(m, getattr(_PyCorv, c)) for m, c in members],")
    L.append("                           module='PyCorv', qualname=name)")
    L.append("        cls.__doc__ = 'Entries of the SDK enumeration %s (ints, interchangeable with the constants).' % ctype")
    L.append("        _ENUMS[name] = cls")
    L.append("    return cls")
    L.append("")
    L.append("")
    L.append("_ENUMS = {}")
    return "\n".join(L) + "\n"


def stub_text(data, taken=()) -> str:
    L = ["", "# Enumerations"]
    for cls, ctype, members in specs(data, taken):
        L.append(f"class {cls}(IntEnum):")
        for m, _ in members:
            L.append(f"    {m} = ...")
        L.append("")
    return "\n".join(L) + "\n"
