"""GenICam text and list classes: gcstring, the node and value lists, the valid-value
lists and the string list.

Text parameters of node functions are converted from str or bytes (see the "gcstr"
conversion); here gcstring itself is a wrapped object, so its own gcstring parameters
take wrapped objects ("object" conversion)."""
from model import Class, Function, Param

SOURCES = ["lists.cpp"]

GC = "Corvantis::GenICam::gcstring"
GCREF = f"{GC} const &"
GCV = "Corvantis::GenICam::gcstring_vector"


def gs(name, type_=GCREF, **kw):
    """A wrapped gcstring parameter; None is the null-reference error even where the
    overload check would otherwise move on to the text forms."""
    return Param(name, type_, conv="object", none="accept", **kw)


GCSTRING = Class(GC, "gcstring", ctors=[
    [],
    [Param("pc", "char const *")],
    [Param("pc", "char const *"), Param("n", "size_t")],
    [Param("count", "size_t"), Param("ch", "char")],
    [gs("str")],
], methods=[
    Function("append", [gs("str")], result=f"{GC} &"),
    Function("append", [Param("count", "size_t"), Param("ch", "char")], result=f"{GC} &"),
    Function("assign", [gs("str")], result=f"{GC} &"),
    Function("assign", [Param("count", "size_t"), Param("ch", "char")], result=f"{GC} &"),
    Function("assign", [Param("pc", "char const *")], result=f"{GC} &"),
    Function("assign", [Param("pc", "char const *"), Param("n", "size_t")], result=f"{GC} &"),
    Function("compare", [gs("str")], result="int", const=True),
    Function("c_str", [], result="char const *", const=True),
    Function("empty", [], result="bool", const=True),
    Function("find", [Param("ch", "char"), Param("offset", "size_t", "0")], result="size_t", const=True),
    Function("find", [gs("str"), Param("offset", "size_t", "0")], result="size_t", const=True),
    Function("find", [gs("str"), Param("offset", "size_t"), Param("count", "size_t")],
             result="size_t", const=True),
    Function("find", [Param("pc", "char const *"), Param("offset", "size_t", "0")],
             result="size_t", const=True),
    Function("find", [Param("pc", "char const *"), Param("offset", "size_t"), Param("count", "size_t")],
             result="size_t", const=True),
    Function("length", [], result="size_t", const=True),
    Function("size", [], result="size_t", const=True),
    Function("resize", [Param("n", "size_t")]),
    Function("max_size", [], result="size_t", const=True),
    Function("substr", [Param("offset", "size_t", "0"),
                        Param("count", "size_t", "npos", cdefault=f"{GC}::npos")],
             result=GC, const=True, result_conv="object"),
    Function("find_first_of", [gs("str"), Param("offset", "size_t", "0")], result="size_t", const=True),
    Function("find_first_not_of", [gs("str"), Param("offset", "size_t", "0")], result="size_t",
             const=True),
    Function("_npos", [], result="size_t", static=True),
    Function("swap", [gs("Right", f"{GC} &")]),
    Function("operator==", [gs("str")], result="bool", const=True),
    Function("operator==", [Param("pc", "char const *")], result="bool", const=True),
    Function("operator!=", [gs("str")], result="bool", const=True),
    Function("operator!=", [Param("pc", "char const *")], result="bool", const=True),
    Function("operator<", [gs("str")], result="bool", const=True),
    Function("operator>", [gs("str")], result="bool", const=True),
    Function("__repr__", [], result="char const *", pyname="__repr__", call="{self}->c_str()"),
])


def ptr_vector(name, elem, resize_val):
    """node_vector and value_vector: lists of borrowed interface pointers."""
    cname = f"Corvantis::GenApi::{name}"
    it = f"{cname}::iterator"
    ep = f"Corvantis::GenApi::{elem} *"
    resize = [Param("uiSize", "size_t")] + ([Param("val", ep)] if resize_val else [])
    vec = Class(cname, name, ctors=[
        [],
        [Param("uiSize", "size_t")],
        [Param("obj", f"{cname} const &")],
    ], methods=[
        Function("assign", [Param("n", "size_t"), Param("val", ep)]),
        Function("clear", []),
        Function("erase", [Param("pos", it)], result=it),
        Function("erase", [Param("uiIndex", "size_t")]),
        Function("at", [Param("uiIndex", "size_t")], result=ep, const=True),
        Function("back", [], result=ep, const=True),
        Function("begin", [], result=it),
        Function("capacity", [], result="size_t", const=True),
        Function("end", [], result=it),
        Function("front", [], result=ep, const=True),
        Function("max_size", [], result="size_t", const=True),
        Function("size", [], result="size_t", const=True),
        Function("insert", [Param("pos", it), Param("val", ep)], result=it),
        Function("insert", [Param("uiIndex", "size_t"), Param("val", ep)]),
        Function("empty", [], result="bool", const=True),
        Function("pop_back", []),
        Function("push_back", [Param("val", ep)]),
        Function("resize", resize),
        Function("reserve", [Param("uiSize", "size_t")]),
    ])
    # Opaque positions: only passed back to erase and insert. Owned by Python, so they
    # get a destructor (an owned object without one would leak).
    iterator = Class(it, f"{name}_iterator")
    return [vec, iterator]


def auto_vector(name, elem, pyelem):
    cname = f"Corvantis::GenApi::{name}"
    return Class(cname, name, ctors=[
        [],
        [Param("obj", f"{cname} const &")],
        [Param("n", "size_t")],
    ], methods=[
        Function("size", [], result="size_t", const=True),
        Function("__len__", [], result="size_t", const=True, pyname="__len__",
                 call="{self}->size()"),
        # Past the end is IndexError, so that Python iteration stops there.
        Function("__getitem__", [Param("i", "size_t")], result=elem, const=True,
                 pyname="__getitem__", custom=f"_wrap_{name}___getitem__"),
    ])


# The string list is only a target the SDK fills; Python can make one and read it back
# (no other function creates the out-parameters that take it).
GCSTRING_VECTOR = Class(GCV, "gcstring_vector", ctors=[[]], methods=[
    Function("size", [], result="size_t", const=True),
    Function("__len__", [], result="size_t", const=True, pyname="__len__", call="{self}->size()"),
    Function("__getitem__", [Param("i", "size_t")], result=GC, const=True, pyname="__getitem__",
             custom="_wrap_gcstring_vector___getitem__"),
])

ALIASES = {
    "Corvantis::GenApi::NodeList_t": "Corvantis::GenApi::node_vector",
    "Corvantis::GenApi::FeatureList_t": "Corvantis::GenApi::value_vector",
    "Corvantis::GenApi::StringList_t": GCV,
}

CLASSES = ([GCSTRING]
           + ptr_vector("node_vector", "INode", False)
           + ptr_vector("value_vector", "IValue", True)
           + [auto_vector("int64_autovector_t", "int64_t", "int"),
              auto_vector("double_autovector_t", "double", "float"),
              GCSTRING_VECTOR])
