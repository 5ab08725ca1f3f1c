"""Loader of the data tables in this folder (enumerations, camera features, transport-layer
records, class inheritance).

Used by the binding generator and by the SDK's table generator, so that every table has one
source. Pure standard library, no side effects: each table file is parsed once on first use and
every function returns fresh lists. Counts (the NUM_ constants) are derived here, never typed.
A malformed table raises DataError naming the file and line.
"""

from __future__ import annotations

import functools
import json
import os
import re
from dataclasses import dataclass, field

DATA_DIR = os.path.dirname(os.path.abspath(__file__))

SDK_NS = "Corvantis"
GENAPI_NS = "Corvantis::GenApi"

FEATURE_NODE_TYPES = ("IFloat", "IInteger", "IBoolean", "ICommand", "IString", "IRegister")


class DataError(ValueError):
    pass


@dataclass
class Enum:
    ctype: str                      # SDK type name without namespace
    namespace: str                  # "Corvantis" or "Corvantis::GenApi"
    entries: list = field(default_factory=list)      # [(constant name, value)]
    cpp_entries: list = field(default_factory=list)  # [(C++ enumerator, value)]
    count_name: str | None = None   # NUM_ constant registered after the entries, if any
    kind: str = "other"             # "definition" | "feature" | "genapi" | "tl" | "other"

    @property
    def qualname(self) -> str:
        return f"{self.namespace}::{self.ctype}"

    def copy(self) -> "Enum":
        return Enum(self.ctype, self.namespace, list(self.entries), list(self.cpp_entries),
                    self.count_name, self.kind)


# --- line readers -------------------------------------------------------------------------

def _read(name):
    """Yields (where, indented, text) for the non-blank, non-comment lines of a table file."""
    path = os.path.join(DATA_DIR, name)
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.lstrip().startswith("#"):
                continue
            if '"' not in line and "#" in line:
                line = line[:line.index("#")]
            text = line.strip()
            if not text:
                continue
            yield f"{name}:{no}", line[:1] in (" ", "\t"), text


def _int(text, where):
    try:
        return int(text, 0)
    except ValueError:
        raise DataError(f"{where}: bad integer {text!r}") from None


def _valued_blocks(name):
    """Blocks "<header>" followed by indented "<NAME> <value>" lines."""
    blocks = []
    for where, indented, text in _read(name):
        if not indented:
            blocks.append((where, text.split(), []))
            continue
        if not blocks:
            raise DataError(f"{where}: entry outside a block")
        parts = text.split()
        if len(parts) != 2:
            raise DataError(f"{where}: expected '<name> <value>'")
        blocks[-1][2].append((parts[0], _int(parts[1], where)))
    return blocks


def _listed_blocks(name):
    """Blocks "<Type>:" followed by indented, comma separated entries."""
    blocks = []
    for where, indented, text in _read(name):
        if not indented:
            if not text.endswith(":"):
                raise DataError(f"{where}: expected '<Type>:'")
            blocks.append((where, text[:-1].strip(), []))
            continue
        if not blocks:
            raise DataError(f"{where}: entry outside a block")
        items = [t.strip() for t in text.split(",")]
        if items and items[-1] == "":
            items.pop()
        if any(not t for t in items):
            raise DataError(f"{where}: empty entry")
        blocks[-1][2].extend(items)
    return blocks


def _check_unique(names, what, where):
    seen = set()
    for n in names:
        if n in seen:
            raise DataError(f"{where}: duplicate {what} {n!r}")
        seen.add(n)


# --- enumerations -------------------------------------------------------------------------

@functools.lru_cache(maxsize=None)
def _definition_groups():
    out = []
    for where, head, ents in _valued_blocks("definition_enums.txt"):
        if len(head) != 2:
            raise DataError(f"{where}: expected '<SDK type> <constant prefix>'")
        ctype, prefix = head
        entries = [(prefix + n, v) for n, v in ents]
        _check_unique([n for n, _ in entries], "constant", where)
        out.append(Enum(ctype, SDK_NS, entries, list(entries), None, "definition"))
    return tuple(out)


@functools.lru_cache(maxsize=None)
def _genapi_enums():
    out = []
    for where, head, ents in _valued_blocks("genapi_enums.txt"):
        if len(head) != 1:
            raise DataError(f"{where}: expected '<SDK type>'")
        _check_unique([n for n, _ in ents], "entry", where)
        out.append(Enum(head[0], GENAPI_NS, list(ents), list(ents), None, "genapi"))
    return tuple(out)


def _indexed(name, suffix, count_sep, kind):
    out = []
    for where, ctype, items in _listed_blocks(name):
        if not ctype.endswith(suffix) or ctype == suffix:
            raise DataError(f"{where}: type name must end in {suffix!r}")
        if not items:
            raise DataError(f"{where}: {ctype} has no entries")
        base = ctype[:-len(suffix)]
        # "=NAME" registers NAME as is instead of "<base>_<entry>"
        entries = [(it[1:] if it.startswith("=") else f"{base}_{it}", i)
                   for i, it in enumerate(items)]
        _check_unique([n for n, _ in entries], "constant", where)
        out.append(Enum(ctype, SDK_NS, entries, list(entries),
                        f"NUM{count_sep}{base.upper()}", kind))
    return tuple(out)


@functools.lru_cache(maxsize=None)
def _feature_enums():
    return _indexed("feature_enums.txt", "Enums", "_", "feature")


@functools.lru_cache(maxsize=None)
def _tl_enums():
    return _indexed("tl_enums.txt", "Enum", "", "tl")


@functools.lru_cache(maxsize=None)
def _other_constants():
    """Items of other_constants.txt: ("const", name, value) | ("tl",) | ("enum", Enum)."""
    items = []
    for where, indented, text in _read("other_constants.txt"):
        if indented:
            if not items or items[-1][0] != "enum":
                raise DataError(f"{where}: entry outside an enum block")
            parts = text.split()
            if len(parts) != 2:
                raise DataError(f"{where}: expected '<name> <value>'")
            e = items[-1][1]
            e.entries.append((parts[0], _int(parts[1], where)))
            e.cpp_entries.append((parts[0], _int(parts[1], where)))
        elif text == "@transport_layer":
            items.append(("tl",))
        elif text.startswith("enum "):
            items.append(("enum", Enum(text[5:].strip(), SDK_NS, [], [], None, "other")))
        else:
            m = re.match(r'(\w+)\s+(".*"|\S+)$', text)
            if not m:
                raise DataError(f"{where}: expected '<name> <value>'")
            raw = m.group(2)
            if raw.startswith('"'):
                try:
                    value = json.loads(raw)
                except ValueError:
                    raise DataError(f"{where}: bad string {raw}") from None
            else:
                value = _int(raw, where)
            items.append(("const", m.group(1), value))
    return tuple(items)


def definition_groups() -> list:
    """The SDK definition groups (Error, EventType, ...), in registration order."""
    return [e.copy() for e in _definition_groups()]


def feature_enums() -> list:
    """The camera feature enums (<F>Enums), in registration order."""
    return [e.copy() for e in _feature_enums()]


def genapi_enums() -> list:
    """The GenApi enums (ESign, ...; bare entry names), in registration order."""
    return [e.copy() for e in _genapi_enums()]


def tl_enums() -> list:
    """The transport-layer enums (<Name>Enum), in registration order."""
    return [e.copy() for e in _tl_enums()]


def other_enums() -> list:
    """Enums registered among the trailing constants (InferenceBoxType)."""
    return [it[1].copy() for it in _other_constants() if it[0] == "enum"]


def typed_enums() -> list:
    """Every enum type with an IEnumerationT< E > class: feature and transport-layer enums,
    listed by type name (byte order)."""
    return sorted((e.copy() for e in _feature_enums() + _tl_enums()), key=lambda e: e.ctype)


def _enum_constants(enums):
    out = []
    for e in enums:
        out.extend(e.entries)
        if e.count_name:
            out.append((e.count_name, len(e.entries)))
    return out


def constants() -> tuple:
    """The module constants as three lists of (name, value), in registration order: the
    definition groups; the feature enums (each followed by its count) and the GenApi enums;
    the trailing constants (header strings, transport-layer enums, inference box types,
    version)."""
    first = _enum_constants(_definition_groups())
    second = _enum_constants(_feature_enums()) + _enum_constants(_genapi_enums())
    third = []
    for it in _other_constants():
        if it[0] == "const":
            third.append((it[1], it[2]))
        elif it[0] == "tl":
            third.extend(_enum_constants(_tl_enums()))
        else:
            third.extend(_enum_constants([it[1]]))
    return first, second, third


def all_enums() -> list:
    """Every enum, grouped as registered (definition, feature, GenApi, transport layer, other)."""
    return (definition_groups() + feature_enums() + genapi_enums() + tl_enums()
            + other_enums())


# --- features and records -----------------------------------------------------------------

def _sections(name):
    out = {}
    current = None
    for where, _, text in _read(name):
        m = re.match(r"\[(\w+)\]$", text)
        if m:
            current = m.group(1)
            if current in out:
                raise DataError(f"{where}: section [{current}] repeated")
            out[current] = []
        elif current is None:
            raise DataError(f"{where}: line outside a section")
        else:
            out[current].append((where, text))
    return out


@functools.lru_cache(maxsize=None)
def _features():
    feature_types = {e.ctype for e in _feature_enums()}
    out = []
    for group, lines in _sections("features.txt").items():
        if group != "enum" and group not in FEATURE_NODE_TYPES:
            raise DataError(f"features.txt: unknown node type [{group}]")
        for where, name in lines:
            if not re.match(r"\w+$", name):
                raise DataError(f"{where}: bad feature name {name!r}")
            if group == "enum":
                if name + "Enums" not in feature_types:
                    raise DataError(f"{where}: no enum {name}Enums for feature {name}")
                out.append((name, f"IEnumerationT< {name}Enums >"))
            else:
                out.append((name, group))
    _check_unique([n for n, _ in out], "feature", "features.txt")
    return tuple(out)


def features() -> list:
    """The camera features as (name, node type); node type is one of FEATURE_NODE_TYPES or
    "IEnumerationT< <F>Enums >"."""
    return list(_features())


@functools.lru_cache(maxsize=None)
def _tl_records():
    tl_types = {e.ctype for e in _tl_enums()}
    out = {}
    for record, lines in _sections("tl_records.txt").items():
        fields = []
        for where, text in lines:
            m = re.match(r"(\w+)\s+(.+)$", text)
            if not m:
                raise DataError(f"{where}: expected '<field> <node type>'")
            ftype = m.group(2).strip()
            t = re.match(r"IEnumerationT< (\w+) >$", ftype)
            if t:
                if t.group(1) not in tl_types:
                    raise DataError(f"{where}: unknown transport-layer enum {t.group(1)}")
            elif ftype not in FEATURE_NODE_TYPES:
                raise DataError(f"{where}: bad node type {ftype!r}")
            fields.append((m.group(1), ftype))
        _check_unique([f for f, _ in fields], "field", record)
        out[record] = tuple(fields)
    return out


def tl_records() -> dict:
    """{"TransportLayerSystem": [(field, node type)], ...} in declaration order."""
    return {k: list(v) for k, v in _tl_records().items()}


# --- class inheritance --------------------------------------------------------------------

def _split_top(text):
    """Splits on commas outside template brackets."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    parts.append(cur.strip())
    return parts


def typed_enum_class(e) -> str:
    """Qualified class name of the typed enumeration node of enum e (Enum or type name)."""
    ctype = e.ctype if isinstance(e, Enum) else e
    return f"{GENAPI_NS}::IEnumerationT< {SDK_NS}::{ctype} >"


@functools.lru_cache(maxsize=None)
def _inheritance():
    classes = {}
    virtual = set()
    ns = None
    for where, _, text in _read("inheritance.txt"):
        if text.startswith("namespace "):
            ns = text.split(None, 1)[1].strip()
            continue
        if ns is None:
            raise DataError(f"{where}: class before any namespace line")
        # the class name may itself hold ':' inside a template argument list only
        head, sep, tail = text.partition(" : ")
        name = f"{ns}::{head.strip()}"
        if name in classes:
            raise DataError(f"{where}: class {name} listed twice")
        bases = []
        for b in (_split_top(tail) if sep else []):
            is_virtual = b.startswith("virtual ")
            if is_virtual:
                b = b[len("virtual "):].strip()
            qb = f"{ns}::{b}"
            if qb not in classes:
                raise DataError(f"{where}: base {qb} of {name} not listed before it")
            bases.append(qb)
            if is_virtual:
                virtual.add((name, qb))
        _check_unique(bases, "base", where)
        classes[name] = bases
    enum_bases = [f"{GENAPI_NS}::IEnumeration", f"{GENAPI_NS}::IEnumReference"]
    for e in typed_enums():
        cls = typed_enum_class(e)
        classes[cls] = list(enum_bases)
        virtual.update((cls, b) for b in enum_bases)
    return tuple((k, tuple(v)) for k, v in classes.items()), frozenset(virtual)


def inheritance() -> list:
    """[(qualified class, [direct wrapped bases])] for every class that converts to or from
    another wrapped class; roots have an empty list; bases come before derived classes."""
    return [(k, list(v)) for k, v in _inheritance()[0]]


def virtual_bases() -> set:
    """{(class, direct base)} where the base is inherited virtually."""
    return set(_inheritance()[1])


def ancestor_casts() -> list:
    """[(class, ancestor, virtual)] for every class and each of its wrapped ancestors (the
    class-pointer casts). virtual is False when the ancestor is reached through non-virtual
    bases only."""
    table, virtual = _inheritance()
    bases = dict(table)
    out = []
    for cls, _ in table:
        # ancestor -> reachable through non-virtual edges only
        seen = {}
        stack = [(b, (cls, b) not in virtual) for b in bases[cls]]
        while stack:
            anc, plain = stack.pop()
            if anc in seen and (seen[anc] or not plain):
                continue
            seen[anc] = plain or seen.get(anc, False)
            stack.extend((b, plain and (anc, b) not in virtual) for b in bases[anc])
        out.extend((cls, anc, not plain) for anc, plain in seen.items())
    return out


# --- pixel formats ------------------------------------------------------------------------

PIXEL_KINDS = ("mono", "bayer", "rgb", "yuv", "ycbcr", "ycbcr601", "ycbcr709", "polarized",
               "bayerpolarized", "coord3d", "confidence", "bicolor", "scf", "raw", "compressed",
               "unknown")
PIXEL_PACKINGS = ("none", "lsb", "gev", "planar", "planarp", "565", "p32", "compressed")


@dataclass(frozen=True)
class PixelFormat:
    name: str            # entry name without the "PixelFormat_" prefix: "Mono8"
    enumerator: str      # C++ enumerator and module constant: "PixelFormat_Mono8"
    value: int           # enum value
    bpp: int             # storage bits per pixel
    channels: int
    cbits: int           # significant bits of one component
    int_type: str        # PixelFormatIntType entry without its prefix: "UINT8"
    pfnc: int | None     # GenICam code, None for non-standard formats
    kind: str
    layout: str
    packing: str
    array: bool          # accepted by GetNDArray


@functools.lru_cache(maxsize=None)
def _pixel_formats():
    enum = next(e for e in _feature_enums() if e.ctype == "PixelFormatEnums")
    int_types = next(g for g in _definition_groups() if g.ctype == "PixelFormatIntType")
    int_names = {n[len("CORVANTIS_INT_TYPE_"):] for n, _ in int_types.entries}
    rows = {}
    for where, _, text in _read("pixel_formats.txt"):
        parts = text.split()
        if len(parts) != 10:
            raise DataError(f"{where}: expected 10 columns")
        name, bpp, ch, cbits, it, pfnc, kind, layout, packing, array = parts
        if name in rows:
            raise DataError(f"{where}: pixel format {name} listed twice")
        if it not in int_names:
            raise DataError(f"{where}: unknown integer type {it}")
        if kind not in PIXEL_KINDS:
            raise DataError(f"{where}: unknown kind {kind}")
        if packing not in PIXEL_PACKINGS:
            raise DataError(f"{where}: unknown packing {packing}")
        if array not in ("0", "1"):
            raise DataError(f"{where}: array column must be 0 or 1")
        bpp, ch, cbits = _int(bpp, where), _int(ch, where), _int(cbits, where)
        # one pixel per group with every component in whole bytes: the sizes must agree
        if packing == "none" and len(layout) == ch and kind != "unknown":
            unit = 8 if cbits <= 8 else 16 if cbits <= 16 else 32
            if bpp != ch * unit:
                raise DataError(f"{where}: {name}: {ch} components of {unit} bits is not {bpp} bits")
        if array == "1" and packing != "none":
            raise DataError(f"{where}: {name}: arrays need unpacked components")
        rows[name] = (bpp, ch, cbits, it, None if pfnc == "-" else _int(pfnc, where), kind,
                      layout, packing, array == "1")
    out = []
    for enumerator, value in enum.cpp_entries:
        name = enumerator[len("PixelFormat_"):] if enumerator.startswith("PixelFormat_") else enumerator
        if name not in rows:
            raise DataError(f"pixel_formats.txt: no row for pixel format {name}")
        out.append(PixelFormat(name, enumerator, value, *rows.pop(name)))
    if rows:
        raise DataError(f"pixel_formats.txt: rows for unknown pixel formats {sorted(rows)}")
    return tuple(out)


def pixel_formats() -> list:
    """Every entry of PixelFormatEnums, in enum order, with its storage description."""
    return list(_pixel_formats())
