"""Wrapper functions: C++ source text, method-table entries and docstrings."""
from __future__ import annotations

import keyword
from dataclasses import dataclass, field
from typing import Optional

from registry import DescriptionError, Registry, doc_type

OPERATORS = {
    "operator==": "__eq__", "operator!=": "__ne__", "operator<": "__lt__",
    "operator>": "__gt__", "operator<<": "__lshift__", "operator>>": "__rshift__",
    "operator()": "__call__", "operator[]": "__getitem__", "operator->": "__deref__",
    "operator bool": "__nonzero__",
}
NOT_IMPLEMENTED_OPS = {"__eq__", "__ne__", "__lt__", "__gt__", "__ref__", "__lshift__",
                       "__rshift__"}


def c_str(s: str) -> str:
    out = []
    for ch in s.encode("utf-8"):
        c = chr(ch)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif 32 <= ch < 127:
            out.append(c)
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


@dataclass
class Entry:
    """One method-table entry."""
    pyname: str
    cfunc: str
    flags: int
    doc: str
    code: Optional[str] = None   # generated C++ (None: hand-written or runtime)
    kind: str = "function"       # function, method, static, getter, setter, ctor, dtor, ...
    cls: object = None           # model.Class
    member: str = ""             # proxy attribute name


@dataclass
class Decl:
    """One native declaration (a Function or constructor) of a Python function."""
    params: list
    result: str
    const: bool = False
    fn: object = None
    proto_name: str = ""         # qualified native name, "Corvantis::GenApi::IBoolean::SetValue"


@dataclass
class Sig:
    decl: Decl
    n: int                       # parameters used (defaults omitted past n)
    order: int = 0


def _param_types(params):
    return ",".join(p.type for p in params)


class WrapperGen:
    def __init__(self, reg: Registry):
        self.reg = reg
        self.entries: list[Entry] = []
        self.entries.append(Entry("SWIG_PyInstanceMethod_New", "SWIG_PyInstanceMethod_New", 8, None,
                                  kind="runtime"))

    # ================================================================== docstrings
    def _sigline(self, pyname, has_self, params, result, result_doc_type=None):
        names = (["self"] if has_self else []) + [
            p.name + (f"={p.default}" if p.default is not None else "") for p in params]
        line = f"{pyname}({', '.join(names)})"
        if result and result != "void":
            line += " -> " + (result_doc_type or doc_type(result))
        return line

    def docstring(self, pyname, has_self, decls: list[Decl]) -> str:
        blocks = []
        simple = len(decls) == 1 and not decls[0].params and (
            decls[0].fn is None or getattr(decls[0].fn, "doc", None) is None)
        if simple:
            d = decls[0]
            return self._sigline(pyname, has_self, [], d.result,
                                 getattr(d.fn, "result_doc_type", None) if d.fn else None)
        for d in decls:
            fn = d.fn
            rdt = getattr(fn, "result_doc_type", None) if fn else None
            s = self._sigline(pyname, has_self, d.params, d.result, rdt) + "\n"
            if d.params:
                s += "\nParameters\n----------\n"
                for p in d.params:
                    s += f"{p.name}: {p.doc_type or doc_type(p.type)}\n"
                s += "\n"
            if fn is not None and getattr(fn, "doc", None) is not None:
                s += self._doc_block(d)
            blocks.append(s)
        return "\n" + "".join(blocks)

    def _doc_block(self, d: Decl) -> str:
        fn = d.fn
        result = getattr(fn, "result_doc_type", None) or doc_type(d.result)
        proto = fn.prototype or (
            d.proto_name + "(" + ", ".join(f"{doc_type(p.type)} {p.name}" for p in d.params) + ")"
            + (" const" if d.const else ""))
        s = result + "\n" + proto
        if fn.doc:
            s += "\n\n" + fn.doc
        documented = [p for p in d.params if p.doc]
        if documented:
            s += "\n\nParameters:\n-----------\n\n" + "\n\n".join(
                f"{p.name}:  {p.doc}" for p in documented)
        if fn.result_doc:
            s += "\n\n" + fn.result_doc
        return s + " \n"

    # ================================================================== arguments
    def _arg(self, k: int, p, name: str, self_type: str | None = None):
        """-> (C++ statements converting o[k-1] into a<k>, call expression, check expression)."""
        reg = self.reg
        text = self_type or p.type
        kind, parsed, extra = reg.classify(text, getattr(p, "conv", None))
        msg = c_str(f"in method '{name}', argument {k} of type '{text}'")
        nullmsg = c_str(f"invalid null reference in method '{name}', argument {k} of type '{text}'")
        o = f"o[{k - 1}]"
        a = f"a{k}"
        if kind == "scalar":
            cpp, routine = extra[0], extra[1]
            holder = f"corv::Val<{cpp}, {routine}>" if cpp != routine else f"corv::Val<{cpp}>"
            return (f"{holder} {a}; if (!{a}.conv({o}, {msg})) return NULL;", f"{a}.v",
                    f"{holder}::check({o})")
        if kind == "enum":
            holder = f"corv::Enum<{parsed.base}>"
            return (f"{holder} {a}; if (!{a}.conv({o}, {msg})) return NULL;", f"{a}.v",
                    f"{holder}::check({o})")
        if kind == "cstr":
            return (f"corv::CStr {a}; if (!{a}.conv({o}, {msg})) return NULL;", f"{a}.v",
                    f"corv::CStr::check({o})")
        if kind in ("stdstr", "stdstr_ref"):
            holder = f"corv::StdStr<{'true' if kind == 'stdstr_ref' else 'false'}>"
            return (f"{holder} {a}; if (!{a}.conv({o}, {msg}, {nullmsg})) return NULL;", f"{a}.v()",
                    f"{holder}::check({o})")
        if kind == "gcstr":
            holder = f"corv::GcStr<{parsed.base}>"
            return (f"{holder} {a}; if (!{a}.conv({o}, {msg})) return NULL;", f"{a}.v()",
                    f"{holder}::check({o})")
        if kind == "voidptr":
            return (f"corv::VoidPtr {a}; if (!{a}.conv({o}, {msg})) return NULL;", f"{a}.v",
                    f"corv::VoidPtr::check({o})")
        if kind == "pyobj":
            return (f"corv::PyObj {a}; {a}.conv({o}, nullptr);", f"{a}.v", "true")
        if kind == "ptr":
            t = reg.cpp_ptr_type(parsed)
            holder = f"corv::Ptr<{t}>"
            return (f"{holder} {a}; if (!{a}.conv({o}, {extra.macro}, {msg})) return NULL;",
                    f"{a}.v", f"{holder}::check({o}, {extra.macro})")
        if kind in ("ref", "value"):
            t = reg.cpp_ptr_type(parsed) if parsed.ptr else reg.cpp_base(parsed)
            holder = f"corv::Ref<{t}>"
            accept = p is not None and getattr(p, "none", "refuse") == "accept"
            return (f"{holder} {a}; if (!{a}.conv({o}, {extra.macro}, {msg}, {nullmsg})) return NULL;",
                    f"{a}.v()",
                    f"{holder}::check({o}, {extra.macro}{', true' if accept else ''})")
        raise DescriptionError(f"{name}: parameter type '{text}' not supported")

    # ================================================================== results
    def _result(self, rtype: str, expr: str, owned: Optional[bool]):
        """-> (declaration, assignment statement inside the call, return statement)."""
        reg = self.reg
        kind, p, extra = reg.classify(rtype)
        if kind == "void":
            return "", f"{expr};", "Py_RETURN_NONE;"
        if kind == "scalar":
            return f"{extra[0]} r{{}};", f"r = {expr};", "return corv::from(r);"
        if kind == "enum":
            return f"{p.base} r{{}};", f"r = {expr};", "return corv::from(r);"
        if kind == "cstr":
            return "const char *r = nullptr;", f"r = {expr};", "return corv::from(r);"
        if kind in ("stdstr", "stdstr_ref"):
            return ("std::optional<std::string> r;", f"r.emplace({expr});",
                    "return corv::from(*r);")
        if kind == "gcstr":
            return (f"std::optional<{p.base}> r;", f"r.emplace({expr});",
                    "return corv::from_gcstring(*r);")
        if kind == "voidptr":
            td = reg.pointer_desc(p)
            return ("const void *r = nullptr;", f"r = {expr};",
                    f"return SWIG_Python_NewPointerObj(const_cast<void *>(r), {td.macro}, 0);")
        if kind == "pyobj":
            return "PyObject *r = nullptr;", f"r = {expr};", "return corv::pass(r);"
        if kind == "ptr":
            t = reg.cpp_ptr_type(p)
            flag = "SWIG_POINTER_OWN" if owned else "0"
            return (f"const {t} *r = nullptr;" if p.ptr == 1 else f"{t} *r = nullptr;",
                    f"r = {expr};",
                    f"return SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>(r)), {extra.macro}, {flag});")
        if kind == "ref":
            t = reg.cpp_ptr_type(p) if p.ptr else reg.cpp_base(p)
            flag = "SWIG_POINTER_OWN" if owned else "0"
            return (f"const {t} *r = nullptr;", f"r = &({expr});",
                    f"return SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>(r)), {extra.macro}, {flag});")
        if kind == "value":
            t = reg.cpp_base(p)
            if owned is False:
                raise DescriptionError(f"by-value result '{rtype}' cannot be borrowed")
            return (f"{t} *r = nullptr;", f"r = new {t}({expr});",
                    f"return SWIG_Python_NewPointerObj(r, {extra.macro}, SWIG_POINTER_OWN);")
        raise DescriptionError(f"result type '{rtype}' not supported")

    @staticmethod
    def _call_flags(release: bool, translate: bool) -> str:
        f = []
        if release:
            f.append("corv::kRelease")
        if translate:
            f.append("corv::kTranslate")
        return " | ".join(f) if f else "0"

    # ================================================================== bodies
    def _self_arg(self, pyname, cls, const: bool) -> str:
        """self never reaches the SDK empty: None is the null-reference ValueError."""
        ci = self.reg.class_of(cls.cname)
        st = (cls.spelling or cls.cname) + (" const" if const else "") + " *"
        msg = c_str(f"in method '{pyname}', argument 1 of type '{st}'")
        nullmsg = c_str(f"invalid null reference in method '{pyname}', argument 1 of type '{st}'")
        return (f"corv::Ref<{ci.cpp}> a1; if (!a1.conv(o[0], {self.reg.class_desc(ci).macro}, "
                f"{msg}, {nullmsg})) return NULL;")

    def _body(self, fname: str, pyname: str, cls, decl: Decl, n: int, mode: str):
        """A static function converting o[] for one signature and calling the SDK."""
        reg = self.reg
        fn = decl.fn
        lines = [f"static PyObject *{fname}(PyObject *const *o) {{"]
        k0 = 0
        self_expr = None
        if mode == "method":
            lines.append("  " + self._self_arg(pyname, cls, decl.const))
            self_expr = "a1.p"
            k0 = 1
        args = []
        for i, p in enumerate(decl.params[:n]):
            stmt, expr, _ = self._arg(k0 + i + 1, p, pyname)
            lines.append("  " + stmt)
            args.append(expr)
        omitted = decl.params[n:]
        if omitted and any(p.cdefault is not None for p in omitted):
            args += [p.cdefault if p.cdefault is not None else
                     {"True": "true", "False": "false", "None": "nullptr"}.get(p.default, p.default)
                     for p in omitted]
        argstr = ", ".join(args)
        if fn is not None and getattr(fn, "call", None):
            subs = {"self": self_expr or "", "args": argstr}
            for i, ex in enumerate(args):
                subs[f"a{i + 1}"] = ex
            expr = fn.call.format(**subs)
        elif mode == "method":
            expr = f"{self_expr}->{fn.name}({argstr})"
        elif mode == "static":
            expr = f"{reg.class_of(cls.cname).cpp}::{fn.name}({argstr})"
        elif mode == "ctor":
            expr = f"new {reg.class_of(cls.cname).cpp}({argstr})"
        else:
            expr = f"{fn.name}({argstr})"
        if mode == "ctor":
            td = reg.class_desc(reg.class_of(cls.cname))
            decl_r = f"{reg.class_of(cls.cname).cpp} *r = nullptr;"
            assign = f"r = {expr};"
            ret = f"return SWIG_Python_NewPointerObj(r, {td.macro}, SWIG_POINTER_NEW);"
            release, translate = True, cls.ctor_translate
        else:
            decl_r, assign, ret = self._result(decl.result, expr, getattr(fn, "owned", None))
            release = not getattr(fn, "keep_lock", False)
            translate = getattr(fn, "translate", True)
        if decl_r:
            lines.append("  " + decl_r)
        lines.append(f"  if (!corv::call<{self._call_flags(release, translate)}>([&] {{ {assign} }})) return NULL;")
        lines.append("  " + ret)
        lines.append("}")
        return "\n".join(lines)

    def _checks(self, pyname, cls, decl: Decl, n: int, mode: str):
        checks = []
        k0 = 0
        if mode == "method":
            # self is a pointer: None passes the check and meets the null test in the body
            ci = self.reg.class_of(cls.cname)
            checks.append(f"corv::Ref<{ci.cpp}>::check(o[0], {self.reg.class_desc(ci).macro}, true)")
            k0 = 1
        for i, p in enumerate(decl.params[:n]):
            checks.append(self._arg(k0 + i + 1, p, pyname)[2])
        return checks

    # ================================================================== functions
    def add_function(self, pyname: str, cls, decls: list[Decl], mode: str, kind: str,
                     member: str = "", custom: Optional[str] = None, flags: Optional[int] = None):
        """One Python function for one or several native declarations."""
        has_self = mode == "method"
        sigs: list[Sig] = []
        for d in decls:
            ndef = 0
            for p in reversed(d.params):
                if p.default is None:
                    break
                ndef += 1
            for n in range(len(d.params), len(d.params) - ndef - 1, -1):
                sigs.append(Sig(d, n))
        overloaded = len(sigs) > 1
        nself = 1 if has_self else 0
        if flags is None:
            if overloaded:
                flags = 1
            else:
                cnt = len(decls[0].params) + nself
                flags = 4 if cnt == 0 else 8 if cnt == 1 else 1
        doc = self.docstring(pyname, has_self, decls)
        cfunc = custom or f"_wrap_{pyname}"
        if custom:
            self.entries.append(Entry(pyname, cfunc, flags, doc, None, kind, cls, member))
            return
        notimpl = member in NOT_IMPLEMENTED_OPS
        impl = f"{cfunc}_impl" if notimpl else cfunc
        parts = []
        if not overloaded:
            d = decls[0]
            cnt = len(d.params) + nself
            body = self._body(f"{cfunc}_0", pyname, cls, d, len(d.params), mode)
            parts.append(body)
            head = f"{'static ' if notimpl else ''}PyObject *{impl}(PyObject *, PyObject *args) {{"
            if flags == 8:
                unpack = "  if (!args) return NULL;\n  PyObject *o[1] = {args};"
            elif flags == 4:
                unpack = (f"  PyObject **o = nullptr;\n  if (!SWIG_Python_UnpackTuple(args, {c_str(pyname)}, 0, 0, o)) return NULL;")
            else:
                unpack = (f"  PyObject *o[{cnt}];\n  if (!SWIG_Python_UnpackTuple(args, {c_str(pyname)}, {cnt}, {cnt}, o)) return NULL;")
            parts.append(f"{head}\n{unpack}\n  return {cfunc}_0(o);\n}}")
        else:
            for i, s in enumerate(sigs):
                s.order = i
                parts.append(self._body(f"{cfunc}_{i}", pyname, cls, s.decl, s.n, mode))
            prec = self.reg.precedence

            def key(s: Sig):
                ps = []
                for p in s.decl.params[:s.n]:
                    try:
                        kind_, _, extra = self.reg.classify(p.type, getattr(p, "conv", None))
                    except DescriptionError:
                        kind_, extra = "?", None
                    ps.append(prec(kind_, extra))
                return (s.n, ps, s.order)

            ordered = sorted(sigs, key=key)
            m = max(s.n for s in sigs) + nself
            lines = [f"{'static ' if notimpl else ''}PyObject *{impl}(PyObject *, PyObject *args) {{",
                     f"  PyObject *o[{m}] = {{}};",
                     f"  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, {c_str(pyname)}, 0, {m}, o);",
                     "  if (argc) {", "    --argc;"]
            for s in ordered:
                checks = [f"argc == {s.n + nself}"] + self._checks(pyname, cls, s.decl, s.n, mode)
                lines.append(f"    if ({' && '.join(checks)}) return {cfunc}_{s.order}(o);")
            lines.append("  }")
            protos = "".join(
                "    " + s.decl.proto_name + "(" + _param_types(s.decl.params[:s.n]) + ")"
                + (" const" if s.decl.const else "") + "\n" for s in sigs)
            msg = (f"Wrong number or type of arguments for overloaded function '{pyname}'.\n"
                   f"  Possible C/C++ prototypes are:\n{protos}")
            lines.append(f"  SWIG_Python_RaiseOrModifyTypeError({c_str(msg)});")
            lines.append("  return NULL;")
            lines.append("}")
            parts.append("\n".join(lines))
        if notimpl:
            parts.append(f"PyObject *{cfunc}(PyObject *self, PyObject *args) {{\n"
                         f"  PyObject *r = {impl}(self, args);\n"
                         "  if (!r) {\n    PyErr_Clear();\n    Py_RETURN_NOTIMPLEMENTED;\n  }\n"
                         "  return r;\n}")
        self.entries.append(Entry(pyname, cfunc, flags, doc, "\n".join(parts), kind, cls, member))

    # ================================================================== classes
    def add_class(self, cls):
        reg = self.reg
        ci = reg.class_of(cls.cname)
        td = reg.class_desc(ci)
        cpp = ci.cpp
        spelling = cls.spelling or cls.cname
        # methods grouped by Python name, declaration order kept
        groups: dict[str, list] = {}
        for f in cls.methods:
            pn = f.pyname or OPERATORS.get(f.name, f.name)
            groups.setdefault(pn, []).append(f)
        for pn, fns in groups.items():
            static = fns[0].static
            if any(f.static != static for f in fns):
                raise DescriptionError(f"{cls.cname}.{pn}: static and non-static overloads")
            decls = [Decl(f.params, f.result, f.const, f, f"{cls.cname}::{f.name}") for f in fns]
            custom = fns[0].custom
            self.add_function(f"{cls.pyname}_{pn}", cls, decls, "static" if static else "method",
                              "static" if static else "method", member=pn, custom=custom,
                              flags=fns[0].flags)
        for m in cls.members:
            self.add_member(cls, m)
        if cls.ctors is not None:
            short = cls.cname.split("::")[-1]
            decls = [Decl(ps, cls.cname, False, None, f"{cls.cname}::{short}") for ps in cls.ctors]
            custom = getattr(cls, "ctor_custom", None)
            if cls.director and not custom:
                custom = f"_wrap_new_{cls.pyname}"
            self.add_function(f"new_{cls.pyname}", cls, decls, "ctor", "ctor", custom=custom)
        if cls.dtor:
            name = f"delete_{cls.pyname}"
            msg = c_str(f"in method '{name}', argument 1 of type '{spelling} *'")
            code = (f"PyObject *_wrap_{name}(PyObject *, PyObject *args) {{\n"
                    "  if (!args) return NULL;\n"
                    f"  corv::Ptr<{cpp}> a1;\n"
                    f"  if (!a1.conv(args, {td.macro}, {msg}, SWIG_POINTER_DISOWN)) return NULL;\n"
                    "  if (!corv::call<corv::kDefault>([&] { delete a1.v; })) return NULL;\n"
                    "  Py_RETURN_NONE;\n}")
            self.entries.append(Entry(name, f"_wrap_{name}", 8, f"{name}(self)", code, "dtor", cls))
        name = f"{cls.pyname}_swigregister"
        code = (f"PyObject *_wrap_{name}(PyObject *, PyObject *args) {{\n"
                f"  return SWIG_Python_RegisterClass(args, {td.macro});\n}}")
        self.entries.append(Entry(name, f"_wrap_{name}", 8, "", code, "register", cls))
        if cls.ctors is not None:
            name = f"{cls.pyname}_swiginit"
            code = (f"PyObject *_wrap_{name}(PyObject *, PyObject *args) {{\n"
                    "  return SWIG_Python_InitShadowInstance(args);\n}")
            self.entries.append(Entry(name, f"_wrap_{name}", 1, "", code, "init", cls))

    def add_member(self, cls, m):
        reg = self.reg
        ci = reg.class_of(cls.cname)
        td = reg.class_desc(ci)
        cpp = ci.cpp
        spelling = cls.spelling or cls.cname
        gname, sname = f"{cls.pyname}_{m.name}_get", f"{cls.pyname}_{m.name}_set"
        dt = m.doc_type or doc_type(m.type)
        kind, p, extra = reg.classify(m.type)
        if m.static:
            self._static_member(cls, m, gname, sname, kind, p, extra)
            return
        gdoc = f"{gname}(self) -> {dt}"
        sdoc = f"\n{sname}(self, {m.name})\n\nParameters\n----------\n{m.name}: {dt}\n\n"
        selfmsg_g = f"argument 1 of type '{spelling} *'"
        field_ = f"a1.p->{m.name}"
        # ---- getter
        if m.custom_get:
            self.entries.append(Entry(gname, m.custom_get, 8, gdoc, None, "getter", cls, m.name))
        else:
            lines = [f"PyObject *_wrap_{gname}(PyObject *, PyObject *args) {{",
                     "  if (!args) return NULL;",
                     f"  corv::Ref<{cpp}> a1;",
                     f"  if (!a1.conv(args, {td.macro}, {c_str(f'in method {chr(39)}{gname}{chr(39)}, ' + selfmsg_g)}, "
                     f"{c_str(f'invalid null reference in method {chr(39)}{gname}{chr(39)}, ' + selfmsg_g)})) return NULL;"]
            if kind == "array":
                etd = reg.pointer_desc(type(p)(p.base, 1))
                lines += [f"  return SWIG_Python_NewPointerObj(static_cast<void *>(&{field_}[0]), {etd.macro}, 0);"]
            else:
                if kind == "value":  # class member: borrowed pointer to the field
                    decl_r, assign, ret = self._result(m.type + " &", field_, False)
                else:
                    decl_r, assign, ret = self._result(m.type, field_, False)
                lines += [f"  {decl_r}",
                          f"  if (!corv::call<corv::kRelease>([&] {{ {assign} }})) return NULL;",
                          f"  {ret}"]
            lines.append("}")
            self.entries.append(Entry(gname, f"_wrap_{gname}", 8, gdoc, "\n".join(lines), "getter",
                                      cls, m.name))
        if m.readonly:
            return
        # ---- setter: no-op for an empty self
        if m.custom_set:
            self.entries.append(Entry(sname, m.custom_set, 1, sdoc, None, "setter", cls, m.name))
            return
        smsg1 = c_str(f"in method '{sname}', argument 1 of type '{spelling} *'")
        lines = [f"PyObject *_wrap_{sname}(PyObject *, PyObject *args) {{",
                 "  PyObject *o[2];",
                 f"  if (!SWIG_Python_UnpackTuple(args, {c_str(sname)}, 2, 2, o)) return NULL;",
                 f"  corv::Ptr<{cpp}> a1;",
                 f"  if (!a1.conv(o[0], {td.macro}, {smsg1})) return NULL;"]
        if kind == "array":
            etd = reg.pointer_desc(type(p)(p.base, 1))
            ecpp = reg.cpp_base(p)
            msg = c_str(f"in method '{sname}', argument 2 of type '{m.type}'")
            nullmsg = c_str(f"invalid null reference in variable '{m.name}' of type '{m.type}'")
            lines += [f"  corv::Ptr<{ecpp}> a2;",
                      f"  if (!a2.conv(o[1], {etd.macro}, {msg})) return NULL;",
                      f"  if (!a2.v) return corv::null_ref({nullmsg}), nullptr;",
                      f"  if (a1.v) corv::call<corv::kRelease>([&] {{ for (size_t i = 0; i < {p.array}; ++i) a1.v->{m.name}[i] = a2.v[i]; }});"]
        else:
            ptype = m.type
            if kind == "value":
                ptype = m.type + " *"  # class fields are set from a pointer, refused when empty
                stmt = (f"corv::Ref<{reg.cpp_base(p)}> a2; if (!a2.conv(o[1], {extra.macro}, "
                        f"{c_str(f'in method {chr(39)}{sname}{chr(39)}, argument 2 of type {chr(39)}{ptype}{chr(39)}')}, "
                        f"{c_str(f'invalid null reference in method {chr(39)}{sname}{chr(39)}, argument 2 of type {chr(39)}{ptype}{chr(39)}')})) return NULL;")
                expr = "a2.v()"
            else:
                P = type("P", (), {"type": m.type, "conv": None, "none": "refuse"})
                stmt, expr, _ = self._arg(2, P, sname)
            lines.append("  " + stmt)
            lines.append(f"  if (a1.v) {{\n    if (!corv::call<corv::kRelease>([&] {{ a1.v->{m.name} = {expr}; }})) return NULL;\n  }}")
        lines += ["  Py_RETURN_NONE;", "}"]
        self.entries.append(Entry(sname, f"_wrap_{sname}", 1, sdoc, "\n".join(lines), "setter",
                                  cls, m.name))

    def _static_member(self, cls, m, gname, sname, kind, p, extra):
        reg = self.reg
        if m.custom_get:  # hand-written accessors (runtime/cvar.cpp): table entries only
            self.entries.append(Entry(gname, m.custom_get, 1, "", None, "sgetter", cls, m.name))
            if m.custom_set and not m.readonly:
                self.entries.append(Entry(sname, m.custom_set, 8, "", None, "ssetter", cls, m.name))
            return
        cpp = reg.class_of(cls.cname).cpp
        field_ = f"{cpp}::{m.name}"
        decl_r, assign, ret = self._result(m.type, field_, False)
        code = (f"PyObject *_wrap_{gname}(PyObject *, PyObject *) {{\n"
                f"  {decl_r}\n  {assign}\n  {ret}\n}}")
        self.entries.append(Entry(gname, f"_wrap_{gname}", 1, "", code, "sgetter", cls, m.name))
        if m.readonly:
            return
        vmsg = f"in variable '{cls.cname}::{m.name}' of type '{m.type}'"
        P = type("P", (), {"type": m.type, "conv": None, "none": "refuse"})
        stmt, expr, _ = self._arg(1, P, sname)
        stmt = stmt.replace(c_str(f"in method '{sname}', argument 1 of type '{m.type}'"), c_str(vmsg))
        code = (f"PyObject *_wrap_{sname}(PyObject *, PyObject *args) {{\n"
                "  if (!args) return NULL;\n  PyObject *o[1] = {args};\n"
                f"  {stmt}\n  {field_} = {expr};\n  Py_RETURN_NONE;\n}}")
        self.entries.append(Entry(sname, f"_wrap_{sname}", 8, "", code, "ssetter", cls, m.name))

    def add_free(self, fns):
        groups: dict[str, list] = {}
        for f in fns:
            pn = f.pyname or f.name.split("::")[-1]
            groups.setdefault(pn, []).append(f)
        for pn, fs in groups.items():
            decls = [Decl(f.params, f.result, False, f, f.name) for f in fs]
            self.add_function(pn, None, decls, "free", "function", custom=fs[0].custom,
                              flags=fs[0].flags)
