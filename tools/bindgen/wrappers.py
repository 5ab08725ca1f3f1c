"""Wrapper functions: C++ source text, method-table entries and docstrings."""
from __future__ import annotations

import keyword
import re
from dataclasses import dataclass, field
from typing import Optional

from registry import DescriptionError, Registry, doc_type
from typesys import Parsed, parse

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



def forwarded(reg, pointee, seen):
    """What a handle forwards to its pointee: for the pointee's own description, then its
    described ancestors, (desc, python name, [Function]) for instance methods and
    (desc, None, Member) for instance members, skipping names already in `seen`."""
    seen = set(seen)
    for ci in [pointee] + [reg.classes[a] for a in reg.ancestors(pointee)]:
        d = ci.desc
        if d is None:
            continue
        groups: dict[str, list] = {}
        for f in d.methods:
            pn = f.pyname or OPERATORS.get(f.name, f.name)
            if not f.static and pn not in seen:
                groups.setdefault(pn, []).append(f)
        for pn, fns in groups.items():
            seen.add(pn)
            yield d, pn, fns
        for m in d.members:
            if not m.static and m.name not in seen:
                seen.add(m.name)
                yield d, None, m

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


def _proto_types(decl, n):
    """Native parameter types of a signature, an out-list parameter included."""
    types = [p.type for p in decl.params[:n]]
    out_list = getattr(decl.fn, "out_list", None) if decl.fn is not None else None
    if out_list:
        types.insert(out_list[2], out_list[1])
    return ",".join(types)


class WrapperGen:
    def __init__(self, reg: Registry):
        self.reg = reg
        self.entries: list[Entry] = []
        self.director_decls: list[str] = []   # SwigDirector_<Class> declarations
        # registration methods named by the description modules (KEEPALIVE)
        self.keepalive: dict = {}
        for _, mod in reg.modules:
            self.keepalive.update(getattr(mod, "KEEPALIVE", {}))
        self.entries.append(Entry("SWIG_PyInstanceMethod_New", "SWIG_PyInstanceMethod_New", 8, None,
                                  kind="runtime"))

    # ================================================================== docstrings
    def _sigline(self, pyname, has_self, params, result, result_doc_type=None):
        names = (["self"] if has_self else []) + [
            p.name + (f"={p.default}" if p.default is not None else "") for p in params]
        line = f"{pyname}({', '.join(names)})"
        if (result and result != "void") or result_doc_type:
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
        msg = c_str(f"in method '{name}', argument {k} of type '{text}'")
        nullmsg = c_str(f"invalid null reference in method '{name}', argument {k} of type '{text}'")
        o = f"o[{k - 1}]"
        a = f"a{k}"
        conv = getattr(p, "conv", None) or ""
        if conv.startswith("holder:"):
            holder = conv[len("holder:"):]
            return (f"{holder} {a}; if (!{a}.conv({o}, {msg})) return NULL;", a,
                    f"{holder}::check({o})")
        kind, parsed, extra = reg.classify(text, getattr(p, "conv", None))
        if kind == "nullptr":
            # a wrapped std::nullptr_t object; its value is null, whatever object it is
            td = reg.pointer_desc(Parsed("std::nullptr_t", 1))
            return (f"corv::Ref<std::nullptr_t> {a}; if (!{a}.conv({o}, {td.macro}, {msg}, {nullmsg})) return NULL;",
                    "nullptr", f"corv::Ref<std::nullptr_t>::check({o}, {td.macro})")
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
    def _result(self, rtype: str, expr: str, owned: Optional[bool], conv: Optional[str] = None):
        """-> (declaration, assignment statement inside the call, return statement)."""
        reg = self.reg
        kind, p, extra = reg.classify(rtype, conv)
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
        if mode in ("method", "forward"):
            lines.append("  " + self._self_arg(pyname, cls, decl.const))
            self_expr = "a1.p" if mode == "method" else "a1.p->operator->()"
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
        out_list = getattr(fn, "out_list", None) if fn is not None else None
        if out_list:
            args.insert(out_list[2], "*lst")
        argstr = ", ".join(args)
        pre = []  # statements between the conversions and the call
        dgen = cls is not None and self.director_gen(cls)
        upcall = mode == "method" and dgen and fn is not None and getattr(fn, "director", False)
        if upcall:
            pre, expr = self._upcall(cls, fn, argstr)
        elif mode == "ctor" and dgen:
            pre, expr = self._director_new(cls, args)
        elif fn is not None and getattr(fn, "call", None):
            subs = {"self": self_expr or "", "args": argstr}
            for i, ex in enumerate(args):
                subs[f"a{i + 1}"] = ex
            expr = fn.call.format(**subs)
        elif mode in ("method", "forward"):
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
        elif out_list:
            # the SDK fills a temporary list; Python objects are made after the call
            lcpp = reg.cpp_base(parse(out_list[1]))
            decl_r = f"std::optional<{lcpp}> lst;"
            assign = f"lst.emplace(); {expr};"
            if out_list[0] == "str":
                ret = "return corv::str_list(*lst);"
            else:
                ret = f"return corv::ptr_list(*lst, {reg.pointer_desc(parse(out_list[0])).macro});"
            release = not getattr(fn, "keep_lock", False)
            translate = getattr(fn, "translate", True)
        else:
            decl_r, assign, ret = self._result(decl.result, expr, getattr(fn, "owned", None),
                                               getattr(fn, "result_conv", None))
            release = not getattr(fn, "keep_lock", False)
            translate = getattr(fn, "translate", True)
        if upcall:
            release = False  # the call may come straight back into Python on this thread
        lines += ["  " + x for x in pre]
        if decl_r:
            lines.append("  " + decl_r)
        ka = None
        if mode in ("method", "forward") and fn is not None:
            ka = getattr(fn, "keepalive", None) or self.keepalive.get(fn.name)
        elif fn is not None and mode == "free":
            ka = getattr(fn, "keepalive", None)
        if ka:
            lines.append("  const void *swig_registrar = nullptr;")
            if self_expr:  # the registering object, whatever class it was reached through
                assign += f" swig_registrar = dynamic_cast<const void *>({self_expr});"
        lines.append(f"  if (!corv::call<{self._call_flags(release, translate)}>([&] {{ {assign} }})) return NULL;")
        if ka:
            lines.append("  " + self._keepalive(ka, k0))
        lines.append("  " + ret)
        lines.append("}")
        return "\n".join(lines)

    # ================================================================== directors
    KINDS = {"event": "Swig::kEventRegistration", "logging": "Swig::kLoggingRegistration",
             "node": "Swig::kNodeRegistration"}

    @staticmethod
    def director_gen(cls) -> bool:
        """Director code is generated for director classes that name forwarded methods."""
        return bool(getattr(cls, "director", False)) and any(
            getattr(f, "director", False) for f in cls.methods)

    def _keepalive(self, ka, k0: int) -> str:
        action, kind, index = ka
        kind = self.KINDS[kind]
        if action == "clear":
            return f"Swig::drop_all_registered(swig_registrar, {kind});"
        if action == "clear_all":
            return f"Swig::drop_all_registered(nullptr, {kind});"
        h = f"dynamic_cast<const Swig::Director *>(a{k0 + index + 1}.p)"
        if action == "add":
            return f"Swig::keep_registered(swig_registrar, {kind}, {h});"
        return f"Swig::drop_registered(swig_registrar, {kind}, {h});"

    def _upcall(self, cls, fn, argstr):
        """Up-call dispatch: from the director's own instance the SDK implementation runs
        non-virtually; otherwise the call is virtual (and may reach Python)."""
        ci = self.reg.class_of(cls.cname)
        dname = f"SwigDirector_{cls.pyname}"
        qual = f"{cls.cname}::{fn.name}"
        pre = []
        if fn.protected:
            msg = c_str(f"accessing protected member {fn.name}")
            pre += [f"{dname} *swig_director = dynamic_cast<{dname} *>(a1.p);",
                    f"if (!swig_director || !swig_director->swig_get_inner({c_str(fn.name)})) {{",
                    f"  PyErr_SetString(PyExc_RuntimeError, {msg});", "  return NULL;", "}",
                    "const bool upcall = swig_director->swig_get_self() == o[0];"]
            virt = f"swig_director->{fn.name}({argstr})"
            base = f"swig_director->{fn.name}SwigPublic({argstr})"
        else:
            pre += ["Swig::Director *swig_director = dynamic_cast<Swig::Director *>(a1.p);",
                    "const bool upcall = swig_director && swig_director->swig_get_self() == o[0];"]
            virt = f"a1.p->{fn.name}({argstr})"
            base = f"a1.p->{ci.cpp}::{fn.name}({argstr})"
        if fn.pure:
            base = f"throw Swig::DirectorPureVirtualException({c_str(qual)})"
        return pre, f"(upcall ? {base} : {virt})"

    def _director_new(self, cls, args):
        ci = self.reg.class_of(cls.cname)
        dname = f"SwigDirector_{cls.pyname}"
        rest = args[1:]
        direct = f"new {dname}({', '.join(['a1.v'] + rest)})"
        if cls.abstract:
            msg = c_str("accessing abstract class or protected constructor")
            return ([f"if (a1.v == Py_None) {{ PyErr_SetString(PyExc_RuntimeError, {msg}); return NULL; }}"],
                    direct)
        return [], f"(a1.v != Py_None ? static_cast<{ci.cpp} *>({direct}) : new {ci.cpp}({', '.join(rest)}))"

    def _cpp_type(self, text: str) -> str:
        p = parse(text)
        t = self.reg.cpp_base(p)
        # parse() keeps only a reference's const; a pointee's ("char const *") matters for overrides
        if p.const or (p.ptr == 1 and re.search(r"\bconst\s*\*", text)):
            t += " const"
        t += " *" * p.ptr
        if p.ref:
            t += " &"
        return t

    def _to_python(self, p, var: str) -> str:
        """New reference for a director method argument."""
        reg = self.reg
        kind, parsed, extra = reg.classify(p.type, getattr(p, "conv", None))
        if kind == "value":
            t = reg.cpp_base(parsed)
            return f"SWIG_Python_NewPointerObj(new {t}({var}), {extra.macro}, SWIG_POINTER_OWN)"
        if kind == "ref":
            return (f"SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>(&{var})), "
                    f"{extra.macro}, 0)")
        if kind == "ptr":
            return (f"SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>({var})), "
                    f"{extra.macro}, 0)")
        if kind in ("scalar", "enum"):
            return f"corv::from({var})"
        if kind == "cstr":
            return f"SWIG_FromCharPtr({var})"
        if kind in ("stdstr", "stdstr_ref"):
            return f"SWIG_FromCharPtrAndSize({var}.data(), {var}.size())"
        if kind == "gcstr":
            return f"corv::from_gcstring({var})"
        raise DescriptionError(f"director argument type '{p.type}' not supported")

    def _from_python(self, rtype: str):
        """Statements converting swig_result into c_result (declared by them)."""
        reg = self.reg
        kind, parsed, extra = reg.classify(rtype, "object")
        shown = rtype.replace(" const", "").strip()
        mismatch = c_str(f"in output value of type '{shown}'")

        def raise_(code):
            return (f"Swig::DirectorTypeMismatchException::raise(SWIG_Python_ErrorType(SWIG_ArgError({code})), "
                    f"{mismatch});")
        if kind == "scalar":
            cpp, routine = extra[0], extra[1]
            return [f"{routine} c_result{{}};",
                    f"int swig_res = corv::AsVal<{routine}>::conv(swig_result, &c_result);",
                    f"if (!SWIG_IsOK(swig_res)) {raise_('swig_res')}"], f"static_cast<{cpp}>(c_result)"
        if kind == "enum":
            return ["int c_result = 0;", "int swig_res = SWIG_AsVal_int(swig_result, &c_result);",
                    f"if (!SWIG_IsOK(swig_res)) {raise_('swig_res')}"], f"static_cast<{parsed.base}>(c_result)"
        if kind == "value":
            t = reg.cpp_base(parsed)
            # None is no object to copy from: a type mismatch
            return ["void *swig_argp = nullptr;",
                    f"int swig_res = SWIG_ConvertPtr(swig_result, &swig_argp, {extra.macro}, 0);",
                    f"if (!SWIG_IsOK(swig_res)) {raise_('swig_res')}",
                    f"if (!swig_argp) {raise_('SWIG_TypeError')}"], f"{t}(*static_cast<{t} *>(swig_argp))"
        if kind == "ptr":
            t = reg.cpp_ptr_type(parsed)
            return ["void *swig_argp = nullptr;", "int swig_own = 0;",
                    f"int swig_res = SWIG_Python_ConvertPtrAndOwn(swig_result, &swig_argp, {extra.macro}, "
                    "SWIG_POINTER_DISOWN, &swig_own);",
                    f"if (!SWIG_IsOK(swig_res)) {raise_('swig_res')}",
                    "swig_acquire_ownership_obj(swig_argp, swig_own);"], f"static_cast<{t} *>(swig_argp)"
        raise DescriptionError(f"director result type '{rtype}' not supported")

    def _director_class(self, cls):
        """Declaration (for every unit) and definitions (beside new_) of SwigDirector_<Class>."""
        reg = self.reg
        ci = reg.class_of(cls.cname)
        cpp = ci.cpp
        dname = f"SwigDirector_{cls.pyname}"
        short = cls.cname.split("::")[-1]
        decl = [f"class {dname} : public {cpp}, public Swig::Director {{", " public:"]
        defs = []
        for ps in cls.ctors or [[]]:
            extra = ps[1:]
            sig = ", ".join(["PyObject *self"] + [f"{self._cpp_type(p.type)} {p.name}" for p in extra])
            init = f"{cpp}({', '.join(p.name for p in extra)}), Swig::Director(self)"
            decl.append(f"  {dname}({sig});")
            defs.append(f"{dname}::{dname}({sig}) : {init} {{}}")
        decl.append(f"  ~{dname}() override;")
        defs.append(f"{dname}::~{dname}() {{ swig_inner.clear(); }}")
        for f in cls.methods:
            if not getattr(f, "director", False):
                continue
            params = ", ".join(f"{self._cpp_type(p.type)} {p.name}" for p in f.params)
            const = " const" if f.const else ""
            rtype = "void" if f.result == "void" else self._cpp_type(f.result)
            decl.append(f"  {rtype} {f.name}({params}){const} override;")
            if f.protected and not f.pure:
                names = ", ".join(p.name for p in f.params)
                decl.append(f"  {rtype} {f.name}SwigPublic({params}){const} {{ return {cpp}::{f.name}({names}); }}")
            body = [f"{rtype} {dname}::{f.name}({params}){const} {{",
                    "  Swig::DirectorFinalizing::check();",
                    "  SWIG_Python_Thread_Block swig_block;"]
            objs = []
            for i, p in enumerate(f.params):
                body.append(f"  swig::SwigVar_PyObject obj{i} = {self._to_python(p, p.name)};")
                objs.append(f"(PyObject *)obj{i}")
            selfmsg = c_str(f"'self' uninitialized, maybe you forgot to call {short}.__init__.")
            body += ["  PyObject *swig_self_obj = swig_get_self();",
                     f"  if (!swig_self_obj) Swig::DirectorException::raise({selfmsg});",
                     "  // holds the instance for the call: the handler may drop its last other",
                     "  // reference inside (unregistering itself)",
                     "  swig::SwigPtr_PyObject swig_keep(swig_self_obj);"]
            if f.protected:
                body.append(f"  swig_set_inner({c_str(f.name)}, true);")
            body += [f"  swig::SwigVar_PyObject swig_method_name = PyUnicode_FromString({c_str(f.name)});",
                     "  swig::SwigVar_PyObject swig_result = PyObject_CallMethodObjArgs(swig_self_obj, "
                     f"(PyObject *)swig_method_name{''.join(', ' + o for o in objs)}, NULL);"]
            if f.protected:
                body.append(f"  swig_set_inner({c_str(f.name)}, false);")
            body += ["  if (!(PyObject *)swig_result && PyErr_Occurred()) {",
                     f"    Swig::DirectorMethodException::raise(Swig::director_method_error({c_str(f.name)}).c_str());",
                     "  }"]
            if rtype != "void":
                conv, value = self._from_python(f.result)
                body.append("  if (!(PyObject *)swig_result) swig_result = (Py_INCREF(Py_None), Py_None);")
                body += ["  " + x for x in conv]
                body.append(f"  return {value};")
            body.append("}")
            defs.append("\n".join(body))
        decl += ["  bool swig_get_inner(const char *swig_protected_method_name) const override {",
                 "    auto it = swig_inner.find(swig_protected_method_name);",
                 "    return it != swig_inner.end() && it->second;", "  }",
                 "  void swig_set_inner(const char *swig_protected_method_name, bool swig_val) const override {",
                 "    swig_inner[swig_protected_method_name] = swig_val;", "  }",
                 "  mutable std::map<std::string, bool> swig_inner;", "};", ""]
        self.director_decls.append("\n".join(decl))
        return "\n\n".join(defs)

    def _add_disown(self, cls):
        reg = self.reg
        ci = reg.class_of(cls.cname)
        td = reg.class_desc(ci)
        name = f"disown_{cls.pyname}"
        msg = c_str(f"in method '{name}', argument 1 of type '{cls.spelling or cls.cname} *'")
        code = (f"PyObject *_wrap_{name}(PyObject *, PyObject *args) {{\n"
                "  if (!args) return NULL;\n"
                f"  corv::Ptr<{ci.cpp}> a1;\n"
                f"  if (!a1.conv(args, {td.macro}, {msg})) return NULL;\n"
                "  if (Swig::Director *d = dynamic_cast<Swig::Director *>(a1.v)) d->swig_disown();\n"
                "  Py_RETURN_NONE;\n}")
        self.entries.append(Entry(name, f"_wrap_{name}", 8, "", code, "disown", cls))

    def _checks(self, pyname, cls, decl: Decl, n: int, mode: str):
        checks = []
        k0 = 0
        if mode in ("method", "forward"):
            # self is a pointer: None passes the check and meets the null test in the body
            ci = self.reg.class_of(cls.cname)
            checks.append(f"corv::Ref<{ci.cpp}>::check(o[0], {self.reg.class_desc(ci).macro}, true)")
            k0 = 1
        for i, p in enumerate(decl.params[:n]):
            if getattr(p, "conv", None) == "nocheck":
                checks.append("true")
            else:
                checks.append(self._arg(k0 + i + 1, p, pyname)[2])
        return checks

    # ================================================================== functions
    def add_function(self, pyname: str, cls, decls: list[Decl], mode: str, kind: str,
                     member: str = "", custom: Optional[str] = None, flags: Optional[int] = None):
        """One Python function for one or several native declarations."""
        has_self = mode in ("method", "forward")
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
                "    " + s.decl.proto_name + "(" + _proto_types(s.decl, s.n) + ")"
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
        if getattr(cls, "forward", None):
            self._add_forwarders(cls)
        if cls.ctors is not None:
            short = cls.cname.split("<")[0].split("::")[-1].strip()
            # prototypes name the class as messages spell it; docstrings show the Python class
            decls = [Decl(ps, cls.pyname, False, None, f"{cls.spelling or cls.cname}::{short}")
                     for ps in cls.ctors]
            custom = getattr(cls, "ctor_custom", None)
            dgen = self.director_gen(cls)
            if cls.director and not custom and not dgen:
                custom = f"_wrap_new_{cls.pyname}"
            self.add_function(f"new_{cls.pyname}", cls, decls, "ctor", "ctor", custom=custom)
            if dgen:
                defs = self._director_class(cls)
                e = self.entries[-1]
                e.code = defs + "\n\n" + (e.code or "")
                self._add_disown(cls)
        if cls.dtor:
            name = f"delete_{cls.pyname}"
            msg = c_str(f"in method '{name}', argument 1 of type '{spelling} *'")
            code = (f"PyObject *_wrap_{name}(PyObject *, PyObject *args) {{\n"
                    "  if (!args) return NULL;\n"
                    f"  corv::Owned<{cpp}> a1;\n"
                    + (f"  if (!corv::director_deletable(args, {td.macro}, static_cast<{cpp} *>(nullptr))) return NULL;\n"
                       if self.director_gen(cls) or getattr(cls, "guard_delete", False) else "") +
                    f"  if (!a1.conv(args, {td.macro}, {msg}, \"{name}\")) return NULL;\n"
                    # dtor_keep_lock: the destructor releases Python objects, so the lock stays
                    + ("  if (!corv::call<corv::kTranslate>([&] { delete a1.v; })) return NULL;\n"
                       if getattr(cls, "dtor_keep_lock", False) else
                       "  if (!corv::call<corv::kDefault>([&] { delete a1.v; })) return NULL;\n") +
                    f"  if (a1.v) corv::forget_pointer(args, {td.macro});\n"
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

    def _add_forwarders(self, cls):
        """Handle forwarders: the pointee's instance methods and members (its own
        description first, then its described ancestors) called through operator->, which
        raises the SDK's error for an empty handle."""
        reg = self.reg
        pointee = reg.class_of(cls.forward)
        if pointee is None:  # not described yet: nothing to forward
            return
        own = {f.pyname or OPERATORS.get(f.name, f.name) for f in cls.methods}
        own |= {m.name for m in cls.members}
        for d, pn, what in forwarded(reg, pointee, own):
            if pn is None:
                self._forward_member(cls, what)
                continue
            decls = [Decl(f.params, f.result, f.const, f, f"{d.cname}::{f.name}") for f in what]
            custom = f"_wrap_{cls.pyname}_{pn}" if what[0].custom else None
            self.add_function(f"{cls.pyname}_{pn}", cls, decls, "forward", "method", member=pn,
                              custom=custom, flags=what[0].flags)

    def _forward_member(self, cls, m):
        reg = self.reg
        ci = reg.class_of(cls.cname)
        td = reg.class_desc(ci)
        spelling = cls.spelling or cls.cname
        gname, sname = f"{cls.pyname}_{m.name}_get", f"{cls.pyname}_{m.name}_set"
        dt = m.doc_type or doc_type(m.type)
        kind, p, extra = reg.classify(m.type)
        if kind == "array" or m.custom_get:
            raise DescriptionError(f"{cls.cname}: member {m.name} cannot be forwarded")
        field_ = f"a1.p->operator->()->{m.name}"
        smsg = f"argument 1 of type '{spelling} *'"
        decl_r, assign, ret = self._result(m.type + " &" if kind == "value" else m.type, field_, False)
        code = "\n".join([
            f"PyObject *_wrap_{gname}(PyObject *, PyObject *args) {{",
            "  if (!args) return NULL;",
            f"  corv::Ref<{ci.cpp}> a1;",
            f"  if (!a1.conv(args, {td.macro}, {c_str(f'in method {chr(39)}{gname}{chr(39)}, ' + smsg)}, "
            f"{c_str(f'invalid null reference in method {chr(39)}{gname}{chr(39)}, ' + smsg)})) return NULL;",
            f"  {decl_r}",
            f"  if (!corv::call<corv::kDefault>([&] {{ {assign} }})) return NULL;",
            f"  {ret}", "}"])
        self.entries.append(Entry(gname, f"_wrap_{gname}", 8, f"{gname}(self) -> {dt}", code, "getter",
                                  cls, m.name))
        if m.readonly or kind == "value":
            return
        P = type("P", (), {"type": m.type, "conv": None, "none": "refuse"})
        stmt, expr, _ = self._arg(2, P, sname)
        code = "\n".join([
            f"PyObject *_wrap_{sname}(PyObject *, PyObject *args) {{",
            "  PyObject *o[2];",
            f"  if (!SWIG_Python_UnpackTuple(args, {c_str(sname)}, 2, 2, o)) return NULL;",
            f"  corv::Ptr<{ci.cpp}> a1;",
            f"  if (!a1.conv(o[0], {td.macro}, {c_str(f'in method {chr(39)}{sname}{chr(39)}, ' + smsg)})) return NULL;",
            f"  {stmt}",
            # a reference member keeps its referent: only the handle is checked
            (f"  if (a1.v) {{\n    if (!corv::call<corv::kDefault>([&] {{ (void)a1.v->operator->(); }})) return NULL;\n  }}"
             if kind == "ref" else
             f"  if (a1.v) {{\n    if (!corv::call<corv::kDefault>([&] {{ a1.v->operator->()->{m.name} = {expr}; }})) return NULL;\n  }}"),
            "  Py_RETURN_NONE;", "}"])
        sdoc = f"\n{sname}(self, {m.name})\n\nParameters\n----------\n{m.name}: {dt}\n\n"
        self.entries.append(Entry(sname, f"_wrap_{sname}", 1, sdoc, code, "setter", cls, m.name))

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
            if kind == "ref":  # a reference member keeps its referent: the setter only checks
                lines.append("  if (a1.v) {\n    if (!corv::call<corv::kRelease>([&] {})) return NULL;\n  }")
            else:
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
            # member: free operators (__lshift__, __rshift__) return NotImplemented too
            self.add_function(pn, None, decls, "free", "function", member=pn,
                              custom=fs[0].custom, flags=fs[0].flags)
