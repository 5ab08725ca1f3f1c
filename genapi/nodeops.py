"""The operations of the GenApi node interfaces, declared once and reused by every
receiver that offers them: the interfaces themselves, the node pointers (through the
pointer's checked operator->) and the node implementation classes.

Flavours:
  "iface"  the interface functions: node lists are out-parameters, operators included;
  "ptr"    forwarded through a node pointer: child, parent and lock-node lists are
           results, the interface's own operators are left out (the pointer has its own);
  "node"   the implementation classes: as "ptr", selected and selecting features too."""
import copy

from model import Class, Function, Param

NS = "Corvantis::GenApi::"
GC = "Corvantis::GenICam::gcstring"
TXT = f"{GC} const &"
INODE = f"{NS}INode *"
IVALUE = f"{NS}IValue *"
ENTRY = f"{NS}IEnumEntry *"
NODES = f"{NS}NodeList_t &"
FEATURES = f"{NS}FeatureList_t &"
STRINGS = f"{NS}StringList_t &"


def P(name, type_, default=None, **kw):
    return Param(name, type_, default, **kw)


def verify(default):
    return P("Verify", "bool", default)


READ = [verify("False"), P("IgnoreCache", "bool", "False")]


def F(name, params=(), result="void", const=False, **kw):
    return Function(name, list(params), result, const=const, **kw)


def _lists(flavor, name, param, elem, *rest, const=True, node_only=False):
    """An operation filling a list: an out-parameter on interfaces, a result elsewhere."""
    as_result = flavor != "iface" and (flavor == "node" or not node_only)
    if as_result:
        return F(name, rest, const=const, out_list=(elem, param.type, 0), result_doc_type="list")
    return F(name, (param,) + rest, const=const)


def ibase(flavor):
    return [F("GetAccessMode", result=f"{NS}EAccessMode", const=True)]


def iselector(flavor):
    return ibase(flavor) + [
        F("IsSelector", result="bool", const=True),
        _lists(flavor, "GetSelectedFeatures", P("Features", FEATURES), IVALUE, node_only=True),
        _lists(flavor, "GetSelectingFeatures", P("Features", FEATURES), IVALUE, node_only=True),
    ]


def inode(flavor):
    text = [F(n, result=GC, const=True) for n in ("GetToolTip", "GetDescription", "GetDisplayName",
                                                   "GetDeviceName")]
    ops = iselector(flavor) + [
        F("GetName", [P("FullQualified", "bool", "False")], GC, const=True),
        F("GetNameSpace", result=f"{NS}ENameSpace", const=True),
        F("GetVisibility", result=f"{NS}EVisibility", const=True),
        F("InvalidateNode"),
        F("IsCachable", result="bool", const=True),
        F("IsAccessModeCacheable", result=f"{NS}EYesNo", const=True),
        F("GetCachingMode", result=f"{NS}ECachingMode", const=True),
        F("GetPollingTime", result="int64_t", const=True),
    ] + text + [
        # None for the list is the null-reference error, also through the overload check
        _lists(flavor, "GetChildren", P("Children", NODES, none="accept"), INODE,
               P("LinkType", f"{NS}ELinkType", "ctReadingChildren", cdefault=f"{NS}ctReadingChildren")),
        _lists(flavor, "GetParents", P("Parents", NODES), INODE),
        _lists(flavor, "GetLockNodes", P("LockNodes", NODES), INODE),
        F("RegisterCallback", [P("pCallback", f"{NS}CNodeCallback *")], f"{NS}CallbackHandleType"),
        F("DeregisterCallback", [P("hCallback", f"{NS}CallbackHandleType")], "bool"),
        F("GetNodeMap", result=f"{NS}INodeMap *", const=True),
        F("GetEventID", result=GC, const=True),
        F("IsStreamable", result="bool", const=True),
        F("GetPropertyNames", const=True, out_list=("str", STRINGS, 0), result_doc_type="list"),
        F("GetProperty", [P("PropertyName", TXT), P("ValueStr", f"{GC} &", conv="object"),
                          P("AttributeStr", f"{GC} &", conv="object")], "bool"),
        F("ImposeAccessMode", [P("ImposedAccessMode", f"{NS}EAccessMode")]),
        F("ImposeVisibility", [P("ImposedVisibility", f"{NS}EVisibility")]),
        F("GetAlias", result=INODE, const=True),
        F("GetCastAlias", result=INODE, const=True),
        F("GetDocuURL", result=GC, const=True),
        F("IsDeprecated", result="bool", const=True),
        F("GetPrincipalInterfaceType", result=f"{NS}EInterfaceType", const=True),
        F("IsFeature", result="bool", const=True),
    ]
    if flavor == "iface" or flavor == "node":
        ops += [F("operator==", [P("nullPtr", "int")], "bool", const=True),
                F("operator!=", [P("nullPtr", "int")], "bool", const=True)]
    if flavor == "ptr":
        ops.append(F("SetReference", [P("pBase", INODE)]))
    return ops


def ivalue(flavor):
    return [
        F("GetNode", result=INODE),
        F("ToString", READ, GC),
        F("FromString", [P("ValueStr", TXT), verify("True")]),
        F("IsValueCacheValid", result="bool", const=True),
    ]


def _numeric(flavor, t, vector, is_float):
    ops = [F("SetValue", [P("Value", t), verify("True")]),
           F("GetValue", READ, t)]
    if flavor != "ptr":
        ops += [F("operator()", result=t), F("operator*", result=t, pyname="__ref__")]
    ops += [F("GetMin", result=t), F("GetMax", result=t)]
    if is_float:
        ops.append(F("HasInc", result="bool"))
    ops += [F("GetIncMode", result=f"{NS}EIncMode"),
            F("GetInc", result=t),
            F("GetListOfValidValues", [P("bounded", "bool", "True")], f"{NS}{vector}"),
            F("GetRepresentation", result=f"{NS}ERepresentation"),
            F("GetUnit", result=GC)]
    if is_float:
        ops += [F("GetDisplayNotation", result=f"{NS}EDisplayNotation"),
                F("GetDisplayPrecision", result="int64_t")]
    ops += [F("ImposeMin", [P("Value", t)]), F("ImposeMax", [P("Value", t)])]
    return ops


def iinteger(flavor):
    return _numeric(flavor, "int64_t", "int64_autovector_t", False)


def ifloat(flavor):
    return _numeric(flavor, "double", "double_autovector_t", True)


def iboolean(flavor):
    ops = [F("SetValue", [P("Value", "bool"), verify("True")]),
           F("GetValue", READ, "bool")]
    if flavor != "ptr":
        ops.append(F("operator()", result="bool"))
    return ops


def icommand(flavor):
    ops = [F("Execute", [verify("True")])]
    if flavor != "ptr":
        ops.append(F("operator()"))
    ops.append(F("IsDone", [verify("True")], "bool"))
    return ops


def istring(flavor):
    ops = [F("SetValue", [P("Value", TXT), verify("True")]),
           F("GetValue", READ, GC)]
    if flavor != "ptr":
        ops += [F("operator()", result=GC), F("operator*", result=GC, pyname="__ref__")]
    ops.append(F("GetMaxLength", result="int64_t"))
    return ops


def iregister(flavor, prefix):
    """Set and Get are hand-written (arrays in, bytearrays out); prefix names them."""
    buf = "uint8_t const *"
    return [
        F("Set", [P("pBuffer", buf), verify("True")], custom=f"_wrap_{prefix}_Set", flags=1,
          prototype="void Set(uint8_t const *pBuffer, int64_t Length, bool Verify=true)",
          doc="Writes the bytes of pBuffer (a numpy array or a sequence of ints, converted to "
              "unsigned bytes) to the register; the length is the array's."),
        F("Get", [P("pBuffer", "uint8_t *"), P("Length", "int64_t"), verify("False"),
                  P("IgnoreCache", "bool", "False")], custom=f"_wrap_{prefix}_Get", flags=1,
          prototype="void Get(uint8_t *pBuffer, int64_t Length, bool Verify=false, bool IgnoreCache=false)",
          doc="Pointer form: the caller vouches that pBuffer holds Length writable bytes. "
              "A null pBuffer (None) is refused unless Length is 0; a negative Length is refused."),
        F("Get", [P("size_read", "int64_t"), P("verify_range", "bool", "False"),
                  P("ignore_cache", "bool", "False")], result="PyObject *", result_doc_type="bytearray",
          custom=f"_wrap_{prefix}_Get",
          prototype="bytearray Get(int64_t size_read, bool verify_range=false, bool ignore_cache=false)",
          doc="Reads size_read bytes into a new bytearray (bytes the register leaves unwritten are 0). "
              "A negative size_read raises ValueError."),
        F("GetLength", result="int64_t"),
        F("GetAddress", result="int64_t"),
    ]


def ienumeration(flavor):
    ops = [F("GetSymbolics", [P("Symbolics", STRINGS)]),
           F("GetEntries", out_list=(INODE, NODES, 0), result_doc_type="list"),
           F("SetIntValue", [P("Value", "int64_t"), verify("True")])]
    if flavor != "ptr":
        ops.append(F("operator*", result=GC, pyname="__ref__"))
    ops += [F("GetIntValue", READ, "int64_t"),
            F("GetEntryByName", [P("Symbolic", TXT)], ENTRY),
            F("GetEntry", [P("IntValue", "int64_t const")], ENTRY),
            F("GetCurrentEntry", READ, ENTRY)]
    return ops


def ienumentry(flavor):
    return [F("GetValue", result="int64_t"),
            F("GetSymbolic", result=GC),
            F("GetNumericValue", result="double"),
            F("IsSelfClearing", result="bool")]


def icategory(flavor):
    return [F("GetFeatures", out_list=(IVALUE, FEATURES, 0), result_doc_type="list")]


# interface -> its own operations (bases not included)
OWN = {
    "IInteger": iinteger, "IFloat": ifloat, "IBoolean": iboolean, "ICommand": icommand,
    "IString": istring, "IEnumeration": ienumeration, "IEnumEntry": ienumentry,
    "ICategory": icategory,
}


def forwarded(ops):
    """Operations called through a node pointer's checked operator->."""
    out = []
    for f in ops:
        g = copy.deepcopy(f)
        g.const = False
        if g.custom is None:
            g.call = "(*{self})->" + g.name + "({args})"
        out.append(g)
    return out


def pointer_class(pyname, t, b, forwarded_ops, spelling=None):
    cname = f"{NS}CPointer< {t},{b} >"
    tp = f"{NS}{t} *"
    own = [
        # the viewed interface (operator* yields a reference: its address is handed back)
        F("operator*", result=f"{NS}{t} *", pyname="__ref__", call="&**{self}"),
        F("operator()", result=tp, call="(*{self})()"),
        F("operator->", result=tp, call="(*{self}).operator->()"),
        F("IsValid", result="bool", const=True),
        F("operator bool", result="bool", const=True, call="static_cast<bool>(*{self})"),
        # equality: the viewed pointer (None: empty), another pointer, or 0
        F("operator==", [P("other", tp)], "bool", const=True, call="(*{self} == {a1})"),
        F("operator==", [P("other", f"{cname} const &")], "bool", const=True, call="(*{self} == {a1})"),
        F("operator==", [P("other", "int")], "bool", const=True, call="(*{self} == {a1})"),
        F("operator!=", [P("other", f"{cname} const &")], "bool", const=True, call="(*{self} != {a1})"),
        F("operator!=", [P("other", tp)], "bool", const=True, call="(*{self} != {a1})"),
        F("operator!=", [P("other", "int")], "bool", const=True, call="(*{self} != {a1})"),
        F("operator!=", [P("other", "long")], "bool", const=True, call="(*{self} != {a1})"),
    ]
    return Class(cname, pyname, spelling=spelling,
                 ctors=[[], [Param("pB", f"{NS}{b} *", conv="nocheck")]],
                 methods=own + forwarded(forwarded_ops()))
