#!/usr/bin/env python3
"""Writes the SDK's generated public headers from the tables in data/.

    python3 tools/sdkgen/main.py --root <repo> --out <dir>

writes <dir>/Corvantis/GeneratedEnums.h (every SDK enum type), GeneratedFeatures.h (X-macro list
of the camera features and the transport-layer record fields) and GeneratedEnumEntries.h
(X-macro list of the entries of the typed enums, for index <-> symbolic name tables).
A file is rewritten only when its content changes, so that dependent objects are not rebuilt.
"""

import argparse
import os
import re
import sys

BANNER = "// Generated from data/ by tools/sdkgen; do not edit.\n"

# Names a C++ enumerator must not take (keywords and common macros of the standard headers).
CPP_RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern
false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
operator or or_eq private protected public register reinterpret_cast requires return short signed
sizeof static static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq
NULL EOF BUFSIZ FILENAME_MAX EXIT_SUCCESS EXIT_FAILURE RAND_MAX CHAR_BIT INT_MAX INT_MIN
EDOM ERANGE EILSEQ SEEK_SET SEEK_CUR SEEK_END TRUE FALSE
""".split())


def load_tables(root):
    sys.path.insert(0, os.path.join(root, "data"))
    import load  # noqa: E402  (path set just above)
    return load


def check_enumerators(enums, where):
    """Enumerators of unscoped enums share their namespace: refuse clashes and keywords."""
    seen = {}
    for e in enums:
        names = [n for n, _ in e.cpp_entries] + ([e.count_name] if e.count_name else [])
        for n in names:
            if not re.match(r"[A-Za-z_]\w*$", n):
                raise SystemExit(f"sdkgen: {e.ctype}: {n!r} is not a C++ identifier")
            if n in CPP_RESERVED:
                raise SystemExit(f"sdkgen: {e.ctype}: enumerator {n} is a reserved word")
            if n in seen:
                raise SystemExit(f"sdkgen: {where}: enumerator {n} of {e.ctype} "
                                 f"already declared by {seen[n]}")
            seen[n] = e.ctype
    for e in enums:
        if e.ctype in seen:
            raise SystemExit(f"sdkgen: {where}: type {e.ctype} clashes with an enumerator")


def enum_decl(e, explicit):
    # A fixed underlying type: any int the caller stores (values without an enumerator
    # included) is a valid value of the type.
    lines = [f"enum {e.ctype} : int {{"]
    for n, v in e.cpp_entries:
        lines.append(f"    {n} = {v}," if explicit else f"    {n},")
    if e.count_name:
        lines.append(f"    {e.count_name}")
    else:
        lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    return "\n".join(lines)


def gen_enums(load):
    sdk = (load.definition_groups() + load.feature_enums() + load.tl_enums()
           + load.other_enums())
    genapi = load.genapi_enums()
    check_enumerators(sdk, "namespace Corvantis")
    check_enumerators(genapi, "namespace Corvantis::GenApi")
    # Values are written where they are not simply 0, 1, 2, ...
    def implicit(e):
        return [v for _, v in e.cpp_entries] == list(range(len(e.cpp_entries)))
    out = [BANNER,
           "#ifndef CORVANTIS_GENERATED_ENUMS_H",
           "#define CORVANTIS_GENERATED_ENUMS_H",
           "",
           "namespace Corvantis {",
           ""]
    groups = [("SDK definitions", load.definition_groups()),
              ("Camera feature enumerations: values are entry indexes", load.feature_enums()),
              ("Transport-layer enumerations: values are entry indexes", load.tl_enums()),
              ("Inference results", load.other_enums())]
    for title, enums in groups:
        out.append(f"// {title}")
        for e in enums:
            out.append(enum_decl(e, not implicit(e)))
        out.append("")
    out += ["namespace GenApi {", ""]
    for e in genapi:
        out.append(enum_decl(e, True))
    out += ["", "} // namespace GenApi", "", "} // namespace Corvantis", "",
            "#endif // CORVANTIS_GENERATED_ENUMS_H", ""]
    return "\n".join(out)


FEATURE_MACROS = {
    "IFloat": "CORV_FEATURE_FLOAT",
    "IInteger": "CORV_FEATURE_INTEGER",
    "IBoolean": "CORV_FEATURE_BOOLEAN",
    "ICommand": "CORV_FEATURE_COMMAND",
    "IString": "CORV_FEATURE_STRING",
    "IRegister": "CORV_FEATURE_REGISTER",
}


def xmacro_file(doc, macros, body):
    out = [BANNER.rstrip("\n")] + [f"// {line}" if line else "//" for line in doc] + [""]
    for m, args in macros:
        out += [f"#ifndef {m}", f"#define {m}({args})", "#endif"]
    out.append("")
    out += body
    out.append("")
    out += [f"#undef {m}" for m, _ in macros]
    out.append("")
    return "\n".join(out)


def gen_features(load):
    body = ["// Camera features (public members of Corvantis::Camera), by node type."]
    for name, ntype in load.features():
        m = re.match(r"IEnumerationT< (\w+)Enums >$", ntype)
        if m:
            assert m.group(1) == name, name
            body.append(f"CORV_FEATURE_ENUM({name})")
        else:
            body.append(f"{FEATURE_MACROS[ntype]}({name})")
    body.append("")
    body.append("// Transport-layer records, fields in declaration order.")
    for record, fields in load.tl_records().items():
        body.append(f"CORV_TL_RECORD_BEGIN({record})")
        for fname, ftype in fields:
            m = re.match(r"IEnumerationT< (\w+) >$", ftype)
            if m:
                body.append(f"CORV_TL_FIELD_ENUM({record}, {fname}, {m.group(1)})")
            else:
                body.append(f"CORV_TL_FIELD({record}, {fname}, {ftype})")
        body.append(f"CORV_TL_RECORD_END({record})")
    doc = ["X-macro lists of the camera features and of the transport-layer record fields.",
           "Define the macros you use before including this file (the others expand to",
           "nothing); it may be included several times and undefines them at its end.",
           "  CORV_FEATURE_<TYPE>(name): node type GenApi::I<Type>",
           "  CORV_FEATURE_ENUM(name): node type GenApi::IEnumerationT< name##Enums >",
           "  CORV_TL_FIELD(record, field, INodeType), CORV_TL_FIELD_ENUM(record, field, EnumType)"]
    macros = [(m, "name") for m in FEATURE_MACROS.values()] + [
        ("CORV_FEATURE_ENUM", "name"),
        ("CORV_TL_RECORD_BEGIN", "record"),
        ("CORV_TL_FIELD", "record, field, type"),
        ("CORV_TL_FIELD_ENUM", "record, field, enumType"),
        ("CORV_TL_RECORD_END", "record"),
    ]
    return xmacro_file(doc, macros, body)


def gen_enum_entries(load):
    body = []
    for e in load.typed_enums():
        base = e.ctype[:-len("Enums")] if e.kind == "feature" else e.ctype[:-len("Enum")]
        body.append(f"CORV_ENUM_BEGIN({e.ctype}, {len(e.cpp_entries)})")
        for n, _ in e.cpp_entries:
            sym = n[len(base) + 1:] if n.startswith(base + "_") else n
            body.append(f'CORV_ENUM_ENTRY({e.ctype}, {n}, "{sym}")')
        body.append(f"CORV_ENUM_END({e.ctype})")
    doc = ["X-macro list of the typed enums (those with an IEnumerationT< E > node), in type",
           "name order, with their entries in index order: the enumerator and the entry name",
           "as written after the type's prefix. Define the macros you use before including;",
           "the file may be included several times and undefines them at its end."]
    macros = [("CORV_ENUM_BEGIN", "type, count"),
              ("CORV_ENUM_ENTRY", "type, enumerator, name"),
              ("CORV_ENUM_END", "type")]
    return xmacro_file(doc, macros, body)


def gen_genapi_enum_text(load):
    # Private to the emulator: the texts of the GenApi enum classes' ToString/FromString.
    lines = ["// Generated from data/; do not edit.\n"]
    for enum in load.genapi_enums():
        for name, _value in enum.cpp_entries:
            lines.append('CORV_GENAPI_ENUM_TEXT(%s, %s, "%s")\n' % (enum.ctype, name, name))
    return "".join(lines)


def gen_pixel_format_table(load):
    # Private to the emulator: storage of every pixel format, in enum order.
    lines = ["// Generated from data/pixel_formats.txt; do not edit.\n",
             "// CORV_PIXEL_FORMAT(enumerator, name, bpp, channels, cbits, intType, pfnc, kind,\n",
             "//                   layout, packing, array)\n"]
    for p in load.pixel_formats():
        pfnc = "0x%08X" % p.pfnc if p.pfnc is not None else "0"
        lines.append('CORV_PIXEL_FORMAT(%s, "%s", %d, %d, %d, %s, %s, %s, "%s", %s, %d)\n' % (
            p.enumerator, p.name, p.bpp, p.channels, p.cbits, "CORVANTIS_INT_TYPE_" + p.int_type,
            pfnc, p.kind, p.layout, "p" + p.packing, int(p.array)))
    return "".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True, help="repository root (holds data/)")
    ap.add_argument("--out", required=True, help="output include directory")
    ap.add_argument("--private-out", help="output directory of the emulator's private tables")
    args = ap.parse_args(argv)
    load = load_tables(os.path.abspath(args.root))
    files = {
        "GeneratedEnums.h": gen_enums(load),
        "GeneratedFeatures.h": gen_features(load),
        "GeneratedEnumEntries.h": gen_enum_entries(load),
    }
    for name, text in files.items():
        write_if_changed(os.path.join(args.out, "Corvantis", name), text)
    if args.private_out:
        write_if_changed(os.path.join(args.private_out, "GenApiEnumText.inc"), gen_genapi_enum_text(load))
        write_if_changed(os.path.join(args.private_out, "PixelFormatTable.inc"), gen_pixel_format_table(load))
        # the emulated devices' GenICam XML and register maps
        import devicexml  # noqa: E402  (beside this file)
        for name, text in devicexml.generate(load).items():
            write_if_changed(os.path.join(args.private_out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
