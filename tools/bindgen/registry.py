"""Loads the descriptions and data tables; knows every wrapped type.

Classes come from the descriptions and from the data inheritance table; a class of the
inheritance table that no SDK header declares yet gets no descriptor (its cast functions
could not compile)."""
from __future__ import annotations

import glob
import importlib.util
import os
import re
import sys

from typesys import (CANONICAL, PREC_CLASS, PREC_OBJECT, PREC_TEXT, PREC_VOIDPTR, SCALARS,
                     Parsed, mangle_base, parse, split_template, strip_ns)

FOLDERS = ("system", "image", "genapi", "callbacks")


class DescriptionError(Exception):
    pass


def load_module(path: str):
    name = "bind_" + os.path.relpath(path).replace(os.sep, "_").replace(".", "_")
    ls = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(ls)
    ls.loader.exec_module(mod)
    return mod


def scan_declared(dirs) -> set[str]:
    """Unqualified names of classes, structs and typedefs the SDK headers declare."""
    names: set[str] = set()
    pat_cls = re.compile(r"\b(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(\w+)\s*(?:final\s*)?[:{;]")
    pat_td = re.compile(r"\btypedef\b[^;]*?(\w+)\s*;|\busing\s+(\w+)\s*=")
    for d in dirs:
        for dirpath, _, files in os.walk(d):
            for f in files:
                if not f.endswith((".h", ".hpp")):
                    continue
                try:
                    text = open(os.path.join(dirpath, f), encoding="utf-8", errors="replace").read()
                except OSError:
                    continue
                names.update(pat_cls.findall(text))
                for a, b in pat_td.findall(text):
                    names.add(a or b)
    return names


class ClassInfo:
    def __init__(self, spelling: str, cpp: str):
        self.spelling = spelling      # as messages spell it
        self.cpp = cpp                # fully qualified C++ spelling
        self.mangled = "_p_" + mangle_base(cpp)
        self.bases: list[str] = []    # spellings of direct wrapped bases
        self.desc = None              # model.Class when described
        self.aliases: list[str] = []  # further spellings (typedefs)

    @property
    def cast_name(self) -> str:
        return self.mangled[3:]


class TypeDesc:
    """One descriptor of the type table."""

    def __init__(self, mangled: str, str_: str | None, cls: ClassInfo | None = None,
                 pp_of: ClassInfo | None = None):
        self.mangled = mangled
        self.str = str_
        self.cls = cls
        self.pp_of = pp_of
        self.index = -1

    @property
    def macro(self) -> str:
        return "SWIGTYPE" + self.mangled


class Registry:
    def __init__(self, root: str, out: str, sdk_dirs=None):
        self.root = root
        sys.path.insert(0, os.path.join(root, "data"))
        sys.path.insert(0, os.path.join(root, "tools", "bindgen"))
        sys.path.insert(0, root)
        import load  # noqa: E402  (data tables)
        self.data = load
        self.modules = []
        for folder in FOLDERS:
            for path in sorted(glob.glob(os.path.join(root, folder, "bind_*.py"))):
                self.modules.append((path, load_module(path)))
        extra = os.environ.get("PYCORV_BINDGEN_EXTRA")  # extra description files (tests)
        if extra:
            # the repository's own description of a class wins over an extra one
            have = {c.cname for _, m in self.modules for c in getattr(m, "CLASSES", [])}
            for path in extra.split(os.pathsep):
                mod = load_module(path)
                mod.CLASSES = [c for c in getattr(mod, "CLASSES", []) if c.cname not in have]
                self.modules.append((path, mod))

        if sdk_dirs is None:
            sdk_dirs = [os.path.join(root, "sdk", "include")]
            build = os.path.dirname(os.path.abspath(out))
            sdk_dirs.append(os.path.join(build, "sdk"))
        self.declared = scan_declared(sdk_dirs)

        self.enums: dict[str, str] = {}   # qualified enum name -> itself
        for getter in ("definition_groups", "feature_enums", "genapi_enums", "tl_enums"):
            for e in getattr(load, getter)():
                self.enums[f"{e.namespace}::{e.ctype}"] = e.ctype
        self.aliases: dict[str, str] = {}
        extra_types: list[str] = []
        for _, mod in self.modules:
            for e in getattr(mod, "ENUMS", []):
                self.enums[e] = e
            self.aliases.update(getattr(mod, "ALIASES", {}))
            extra_types += getattr(mod, "TYPES", [])

        # ---- classes: data inheritance first, then descriptions
        self.classes: dict[str, ClassInfo] = {}
        raw = list(load.inheritance())
        self.virtual = set(load.virtual_bases())
        described = []
        for _, mod in self.modules:
            for c in getattr(mod, "CLASSES", []):
                described.append(c)
        self._names = {n for n, _ in raw} | {c.cname for c in described} | set(self.enums)
        for name, bases in raw:
            ci = self._add_class(name)
            for b in bases:
                if b not in ci.bases:
                    ci.bases.append(b)
                self._add_class(b)
        for c in described:
            ci = self._add_class(c.cname)
            if ci.desc is not None:
                raise DescriptionError(f"class {c.cname} described twice")
            ci.desc = c
            for b in c.bases:
                if b not in ci.bases:
                    ci.bases.append(b)
                self._add_class(b)
        for alias, target in self.aliases.items():
            self._add_class(target).aliases.append(alias)

        # data-only classes the headers do not declare yet are left out
        self.skipped = []
        for name in list(self.classes):
            ci = self.classes[name]
            if ci.desc is None and not self._is_declared(ci.cpp):
                self.skipped.append(name)
                del self.classes[name]
        for ci in self.classes.values():
            ci.bases = [b for b in ci.bases if b in self.classes]

        self.ptr_types: dict[str, TypeDesc] = {}
        for name in ("char *", "void *", "std::string *", "unsigned int *"):
            self.pointer_desc(parse(name))
        for t in extra_types:
            self.pointer_desc(parse(t))
        # descriptors whose type text the parser does not read (function pointers):
        # RAW_TYPES = {mangled name: type spelling}
        for _, mod in self.modules:
            for mangled, spelling in getattr(mod, "RAW_TYPES", {}).items():
                self.ptr_types.setdefault(mangled, TypeDesc(mangled, spelling))

    # ------------------------------------------------------------------ names
    def _is_declared(self, cpp: str) -> bool:
        if not self.declared:
            return True
        head, args = split_template(cpp)
        if head.split("::")[-1] not in self.declared:
            return False
        return all(self._is_declared(a) for a in (args or []) if "::" in a and a not in self.enums)

    def qualify(self, name: str, ns: str = "") -> str:
        """Fully qualify the template arguments of a class spelling."""
        head, args = split_template(name)
        if args is None:
            if "::" in name or name in SCALARS:
                return name
            parts = ns.split("::") if ns else []
            while parts:
                cand = "::".join(parts) + "::" + name
                if cand in self._names:
                    return cand
                parts.pop()
            # not a wrapped name (an SDK interface used only as a template argument):
            # it lives in the template's own namespace
            return f"{ns}::{name}" if ns else name
        hns = head.rsplit("::", 1)[0] if "::" in head else ""
        qargs = [self.qualify(a, hns) for a in args]
        return f"{head}< {','.join(qargs)} >"

    def _add_class(self, spelling: str) -> ClassInfo:
        ci = self.classes.get(spelling)
        if ci is None:
            ci = ClassInfo(spelling, self.qualify(spelling))
            self.classes[spelling] = ci
        return ci

    def class_of(self, base: str) -> ClassInfo | None:
        if base in self.classes:
            return self.classes[base]
        if base in self.aliases:
            return self.classes.get(self.aliases[base])
        return None

    # ------------------------------------------------------------------ descriptors
    def pointer_desc(self, p: Parsed) -> TypeDesc:
        """Descriptor of a pointer (or reference) to p.base, p.ptr levels (at least one)."""
        level = max(p.ptr, 1)
        base = p.base
        ci = self.class_of(base)
        if ci is not None:
            if level == 1:
                return self.class_desc(ci)
            mangled = "_p" * level + "_" + ci.cast_name
            td = self.ptr_types.get(mangled)
            if td is None:
                td = TypeDesc(mangled, None, pp_of=ci if level == 2 else None)
                self.ptr_types[mangled] = td
            return td
        canon = CANONICAL.get(base, base)
        if base in self.enums:
            canon = base
        mangled = "_p" * level + "_" + mangle_base(canon)
        td = self.ptr_types.get(mangled)
        if td is None:
            td = TypeDesc(mangled, canon + " " + "*" * level)
            self.ptr_types[mangled] = td
        spell = base + " " + "*" * level
        if td.str and spell not in td.str.split("|"):
            td.str = td.str + "|" + spell
        return td

    def class_desc(self, ci: ClassInfo) -> TypeDesc:
        td = self.ptr_types.get(ci.mangled)
        if td is None:
            spell = "|".join([a + " *" for a in ci.aliases] + [ci.spelling + " *"])
            td = TypeDesc(ci.mangled, spell, cls=ci)
            self.ptr_types[ci.mangled] = td
        return td

    def ancestors(self, ci: ClassInfo):
        """(ancestor, virtual-crossing?, primary-chain?) for every wrapped ancestor."""
        seen = {}

        def walk(c: ClassInfo, virt: bool, primary: bool):
            for i, b in enumerate(c.bases):
                bc = self.classes[b]
                v = virt or (c.spelling, b) in self.virtual
                pr = primary and i == 0 and (c.spelling, b) not in self.virtual
                prev = seen.get(b)
                if prev is None:
                    seen[b] = (v, pr)
                else:
                    seen[b] = (prev[0] or v, prev[1] and pr)
                walk(bc, v, pr)

        walk(ci, False, True)
        return seen

    # ------------------------------------------------------------------ classification
    def classify(self, text: str, conv: str | None = None):
        """-> (kind, Parsed, extra) for a parameter or result type text."""
        p = parse(text)
        b = p.base
        if p.array is not None:
            return "array", p, None
        if b == "void" and p.ptr == 0:
            return "void", p, None
        if b == "void" and p.ptr == 1:
            return "voidptr", p, None
        if b == "PyObject" and p.ptr == 1:
            return "pyobj", p, None
        if b == "std::nullptr_t":
            return "nullptr", p, None
        if b == "char" and p.ptr == 1 and not p.ref:
            return "cstr", p, None
        if b == "std::string" and p.ptr == 0 and (not p.ref or p.const):
            return ("stdstr_ref" if p.ref else "stdstr"), p, None
        if b.split("::")[-1] == "gcstring" and p.ptr == 0 and (not p.ref or p.const) \
                and conv != "object":
            return "gcstr", p, None
        if b in SCALARS and p.ptr == 0 and (not p.ref or p.const):
            return "scalar", p, SCALARS[b]
        if b in self.enums and p.ptr == 0 and (not p.ref or p.const):
            return "enum", p, None
        ci = self.class_of(b)
        if ci is not None and p.ptr == 0:
            return ("ref" if p.ref else "value"), p, self.class_desc(ci)
        if ci is not None or b in SCALARS or b in self.enums or b in ("std::string", "char") \
                or b.split("::")[-1] == "gcstring":
            if p.ptr == 0 and p.ref:
                return "ref", p, self.pointer_desc(Parsed(b, 1))
            if p.ptr >= 1 and not p.ref:
                return "ptr", p, self.pointer_desc(p)
        # a pointer to a class only named in TYPES: an opaque wrapped pointer
        if p.ptr >= 1 and not p.ref and ("_p" * p.ptr + "_" + mangle_base(b)) in self.ptr_types:
            return "ptr", p, self.pointer_desc(p)
        # ... and a reference to one (ImageStatistics &)
        if p.ptr == 0 and p.ref and ("_p_" + mangle_base(b)) in self.ptr_types:
            return "ref", p, self.pointer_desc(Parsed(b, 1))
        raise DescriptionError(f"unsupported type '{text}'")

    def cpp_base(self, p: Parsed) -> str:
        b = p.base
        if b in SCALARS:
            return SCALARS[b][0]
        ci = self.class_of(b)
        if ci is not None and b not in self.aliases:
            return ci.cpp
        return b

    def cpp_ptr_type(self, p: Parsed) -> str:
        """C++ type of the pointee of a pointer holder (one level less than p.ptr)."""
        return self.cpp_base(p) + " *" * (max(p.ptr, 1) - 1)

    @staticmethod
    def precedence(kind: str, extra) -> int:
        if kind in ("ptr", "ref", "value", "nullptr"):
            return PREC_CLASS
        if kind == "voidptr":
            return PREC_VOIDPTR
        if kind in ("scalar",):
            return extra[2]
        if kind == "enum":
            return SCALARS["int"][2]
        if kind in ("cstr", "stdstr", "stdstr_ref", "gcstr"):
            return PREC_TEXT
        return PREC_OBJECT

    def pytype(self, text: str) -> str:
        try:
            kind, p, extra = self.classify(text)
        except DescriptionError:
            return "Any"
        if kind == "void":
            return "None"
        if kind == "scalar":
            return extra[3]
        if kind == "enum":
            return "int"
        if kind in ("cstr", "stdstr", "stdstr_ref"):
            return "str"
        if kind == "gcstr":
            return "str | bytes"
        if kind in ("ref", "value", "ptr") and extra.cls is not None and extra.cls.desc is not None:
            return extra.cls.desc.pyname
        return "Any"


def doc_type(text: str) -> str:
    return strip_ns(text)
