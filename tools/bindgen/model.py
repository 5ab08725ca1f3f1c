"""The description format: what each subsystem folder declares about the classes it wraps.

A description module (``system/bind_*.py``, ``image/bind_*.py``, ``genapi/bind_*.py``,
``callbacks/bind_*.py``) defines ``CLASSES`` (a list of ``Class``) and may define
``FUNCTIONS`` (free functions, a list of ``Function``) and ``SOURCES`` (hand-written C++
wrapper files beside the description, named relative to its folder).

Types are written exactly as the messages spell them: "Corvantis::GenApi::IFloat &",
"unsigned int", "std::string const &", "Corvantis::BasePtr< Camera,ICameraBase > *".
The generator classifies each type text (scalar, enumeration, text, wrapped class by
pointer, reference or value, void *, PyObject *, fixed-size array).

Optional module-level names of a description module:
  ``ENUMS``  qualified enumeration types not in data/ ("Corvantis::InferenceBoxType");
  ``TYPES``  extra pointer types that need a descriptor although no parameter names
             them ("Corvantis::GenApi::INode **", "unsigned short *");
  ``RAW_TYPES``  descriptors given by mangled name and type spelling, for types the
             type texts cannot express (function pointers).

Documentation: a function whose ``doc`` is None has no SDK documentation block; any
string (even "") adds the block (result type line, prototype, description,
parameter descriptions, result description).
"""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Optional


@dataclass
class Param:
    name: str
    type: str
    # Default as shown in the docstring ("True", "0", "None"); a defaulted parameter
    # makes the function overloaded (one signature with it, one without).
    default: Optional[str] = None
    # C++ expression used when the argument is omitted (defaults to ``default``
    # translated: True->true, False->false, None->nullptr).
    cdefault: Optional[str] = None
    # How None is treated for a wrapped reference parameter in overload checks:
    #   "refuse"  - refused at the check (flag 4): the general rule for references;
    #   "accept"  - accepted at the check, then the single wrapper raises the
    #               null-reference ValueError (named cases such as new_NodeMap(None)).
    # For pointer parameters None is always an empty pointer.
    none: str = "refuse"
    doc: str = ""  # SDK header description of the parameter
    # Type as the docstrings show it ("int64_t", "CameraPtr"); default: ``type`` without
    # its Corvantis namespaces.
    doc_type: Optional[str] = None
    # Conversion override: "text" (gcstring from str/bytes), "object" (wrapped class),
    # "nocheck" (the overload check accepts any object; the conversion reports the error),
    # "holder:<C++ type>" (a hand-written argument holder named in the description's
    # INCLUDES: ``check(o)`` for overload checks, ``conv(o, msg)`` converts; the holder
    # itself is the call argument).
    conv: Optional[str] = None


@dataclass
class Function:
    """A method (member of a Class), a static method, or a free function."""
    name: str                      # native name: "SetValue", "operator==", "GetInstance"
    params: list[Param] = field(default_factory=list)
    result: str = "void"           # native result type text
    const: bool = False
    static: bool = False
    pyname: Optional[str] = None   # Python name when it does not follow the rule
    # Result ownership: None = the rule (by value -> owned copy; pointer/reference ->
    # borrowed); True/False forces it.
    owned: Optional[bool] = None
    # C++ call override; placeholders {self} (converted self pointer) and {args}
    # (converted arguments, comma separated) and {a1}.. for single arguments.
    call: Optional[str] = None
    keep_lock: bool = False        # do not release the interpreter lock (overridable classes)
    translate: bool = True         # translate Corvantis::Exception
    doc: Optional[str] = None      # SDK header description (after the parameter blocks)
    result_doc: str = ""
    result_doc_type: Optional[str] = None  # result type as docstrings show it
    flags: Optional[int] = None    # calling flags when not derivable (custom wrappers)
    prototype: Optional[str] = None  # qualified native prototype when not derivable
    custom: Optional[str] = None   # name of a hand-written C++ wrapper (in SOURCES)
    # List result from an out-parameter the SDK fills: (element, parameter type text,
    # position in the native call). Element "str" for text lists, else a wrapped
    # pointer type ("Corvantis::GenApi::INode *"). Python gets a new list; the
    # parameter is no Python argument.
    out_list: Optional[tuple] = None
    result_conv: Optional[str] = None  # "object": a gcstring result stays a wrapped gcstring
    # Directors (Class.director): a virtual method the director forwards to the Python method
    # of the same name. Its wrapper keeps the lock and, called from the director's own
    # instance, runs the SDK implementation non-virtually (pure: the pure-virtual error).
    # protected: callable from Python only inside the director's call of it.
    director: bool = False
    pure: bool = False
    protected: bool = False
    # Registration of a handler with the SDK (the Python instance is kept alive while
    # registered): ("add" | "remove" | "clear", kind, index of the handler parameter).
    # Kinds: "event", "logging". Methods named in a description module's KEEPALIVE dict
    # get it without saying so.
    keepalive: Optional[tuple] = None


@dataclass
class Member:
    name: str
    type: str
    readonly: bool = False
    static: bool = False            # static SDK variable (getter takes a tuple, lock kept)
    doc_type: Optional[str] = None  # type as docstrings show it
    # Hand-written getter/setter (C function names) when the member is not a plain field.
    custom_get: Optional[str] = None
    custom_set: Optional[str] = None


@dataclass
class Class:
    cname: str                      # qualified native name: "Corvantis::Video::MJPGOption"
    pyname: str                     # Python class name: "MJPGOption"
    bases: list[str] = field(default_factory=list)  # qualified names of direct wrapped bases
    methods: list[Function] = field(default_factory=list)
    members: list[Member] = field(default_factory=list)
    # Constructors: each a list of Params (one native constructor each). None = no new_.
    ctors: Optional[list[list[Param]]] = None
    ctor_translate: bool = True     # plain records: no exception translation in new_
    dtor: bool = True               # generates delete_<Class>
    # Python-overridable: with forwarded methods (Function.director) the generator makes
    # SwigDirector_<pyname>, new_ (the first constructor parameter is _self), disown_ and
    # the up-call wrappers; without any, new_ is hand-written (_wrap_new_<pyname>).
    director: bool = False
    # delete_<pyname> refuses an object that is a director still registered with the SDK
    # (implied for director classes with forwarded methods)
    guard_delete: bool = False
    abstract: bool = False
    spelling: Optional[str] = None  # type spelling when it differs from cname
    # Handles: qualified pointee class whose instance methods and members (with those of
    # its described bases) are forwarded as <pyname>_<name>, called through operator->.
    # A forwarded hand-written method is named _wrap_<pyname>_<name>.
    forward: Optional[str] = None
    doc: str = ""
