"""Type texts of the descriptions: parsing, classification, C++ spelling and mangled names."""
from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Optional

# spelling -> (C++ type, conversion routine type, overload precedence, python type)
SCALARS = {
    "bool": ("bool", "bool", 15, "bool"),
    "unsigned char": ("unsigned char", "unsigned char", 20, "int"),
    "int8_t": ("int8_t", "signed char", 25, "int"),  # results only
    "uint8_t": ("uint8_t", "unsigned char", 20, "int"),
    "unsigned short": ("unsigned short", "unsigned short", 30, "int"),
    "uint16_t": ("uint16_t", "unsigned short", 30, "int"),
    "short": ("short", "short", 35, "int"),
    "int16_t": ("int16_t", "short", 35, "int"),
    "unsigned int": ("unsigned int", "unsigned int", 40, "int"),
    "uint32_t": ("uint32_t", "unsigned int", 40, "int"),
    "int": ("int", "int", 45, "int"),
    "int32_t": ("int32_t", "int", 45, "int"),
    "unsigned long": ("unsigned long", "unsigned long", 50, "int"),
    "size_t": ("size_t", "unsigned long", 50, "int"),
    "unsigned long long": ("unsigned long long", "unsigned long long", 50, "int"),
    "uint64_t": ("uint64_t", "unsigned long long", 50, "int"),
    "long": ("long", "long", 55, "int"),
    "long long": ("long long", "long long", 55, "int"),
    "int64_t": ("int64_t", "long long", 55, "int"),
    "float": ("float", "float", 80, "float"),
    "float32_t": ("float", "float", 80, "float"),
    "double": ("double", "double", 90, "float"),
    "float64_t": ("double", "double", 90, "float"),
    "char": ("char", "char", 130, "str"),
}

# Pointer descriptors of scalar typedefs share the descriptor of the underlying type.
CANONICAL = {
    "uint8_t": "unsigned char", "uint16_t": "unsigned short", "int16_t": "short",
    "uint32_t": "unsigned int", "int32_t": "int", "int64_t": "long long",
    "uint64_t": "unsigned long long", "float32_t": "float", "float64_t": "double",
}

PREC_CLASS, PREC_VOIDPTR, PREC_TEXT, PREC_OBJECT = 0, 10, 140, 5000


@dataclass
class Parsed:
    base: str        # type without qualifiers, pointers, reference: "Corvantis::Camera"
    ptr: int = 0     # pointer level
    ref: bool = False
    const: bool = False
    array: Optional[int] = None


def parse(text: str) -> Parsed:
    s = " ".join(text.replace("*", " * ").replace("&", " & ").split())
    m = re.match(r"^(.*?) ?\[(\d+)\]$", s)
    array = None
    if m:
        s, array = m.group(1), int(m.group(2))
    # an array parameter of unknown bound ("T []") is a pointer to its first element
    unbound = re.match(r"^(.*?) ?\[\]$", s)
    if unbound:
        s = unbound.group(1) + " *"
    toks = s.split(" ")
    ref = ptr = 0
    ref_const = False  # "T const &": the const binds to T
    while toks and toks[-1] in ("&", "*", "const"):
        t = toks.pop()
        if t == "&":
            ref = 1
        elif t == "*":
            ptr += 1
        elif ref and not ptr:
            ref_const = True
    const = ref_const
    # a leading or trailing const of the base ("const char", "char const")
    depth = 0
    out = []
    for t in toks:
        depth += t.count("<") - t.count(">")
        if t == "const" and depth == 0:
            const = True
            continue
        out.append(t)
    return Parsed(" ".join(out), ptr, bool(ref), const, array)


def mangle_base(q: str) -> str:
    """Qualified C++ type (template arguments qualified) -> mangled body."""
    s = q.replace(" ", "")
    s = s.replace("::", "__").replace("<", "T_").replace(">", "_t").replace(",", "_")
    return s


def strip_ns(text: str) -> str:
    return re.sub(r"\bCorvantis::(?:\w+::)*", "", text)


def split_template(name: str):
    """"A::B< X,Y >" -> ("A::B", ["X", "Y"]) or (name, None)."""
    i = name.find("<")
    if i < 0:
        return name, None
    head = name[:i].strip()
    body = name[i + 1: name.rfind(">")]
    args, depth, cur = [], 0, ""
    for ch in body:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            args.append(cur.strip())
            cur = ""
        else:
            cur += ch
    args.append(cur.strip())
    return head, args
