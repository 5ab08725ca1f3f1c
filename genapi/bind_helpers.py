"""Node state tests and GenICam utilities.

The access-mode tests take an access mode, a node or a node pointer; a missing node or
an empty pointer is simply not available (no error)."""
from model import Function

from genapi.nodeops import NS, P

GC = "Corvantis::GenICam::gcstring"
TXT = f"{GC} const &"
AM = f"{NS}EAccessMode"

# node pointer forms, in declaration order (interface viewed; the accepted one is IBase)
POINTER_FORMS = ["IBase", "INode", "IValue", "ICategory", "IBoolean", "IInteger", "IString",
                 "IRegister", "IEnumeration", "IEnumEntry", "ISelector", "ICommand", "IFloat"]


def qualified_ptr(t):
    return f"{NS}CPointer< {NS}{t},{NS}IBase >"


# the fully qualified spellings of the overload prototypes name the pointer classes
ALIASES = {qualified_ptr(t): f"{NS}CPointer< {t},IBase >" for t in POINTER_FORMS if t != "IFloat"}
ALIASES[qualified_ptr("IFloat")] = f"{NS}CPointer< IFloat,IBase >"


def access_test(name):
    fq = f"{NS}{name}"
    forms = [
        Function(fq, [P("AccessMode", AM)], "bool"),
        Function(fq, [P("p", f"{NS}IBase const *")], "bool"),
        Function(fq, [P("r", f"{NS}IBase const &")], "bool"),
    ]
    for t in POINTER_FORMS:
        forms.append(Function(f"{fq}< {t},IBase >", [P("ptr", f"{qualified_ptr(t)} const &")], "bool",
                              pyname=name, call=f"{fq}({{a1}})"))
    return forms


def combine():
    return [Function(f"{NS}Combine", [P("Peter", f"{NS}{e}"), P("Paul", f"{NS}{e}")], f"{NS}{e}")
            for e in ("EAccessMode", "EVisibility", "ECachingMode")]


FUNCTIONS = (access_test("IsAvailable") + access_test("IsReadable") + access_test("IsWritable")
             + access_test("IsImplemented") + [
    Function(f"{NS}IsVisible", [P("Visibility", f"{NS}EVisibility"),
                                P("MaxVisiblity", f"{NS}EVisibility")], "bool"),
    Function(f"{NS}IsCacheable", [P("CachingMode", f"{NS}ECachingMode")], "bool"),
] + combine() + [
    Function(f"{NS}GetInterfaceName", [P("pBase", f"{NS}IBase *")], GC),
])

GI = "Corvantis::GenICam::"
GCV = f"{GI}gcstring_vector &"


def folder(name):
    return [Function(f"{GI}Get{name}", [], GC), Function(f"{GI}Set{name}", [P("path", TXT)])]


FUNCTIONS += [
    Function(f"{GI}ThrowBadAlloc"),
    Function(f"{GI}DoesEnvironmentVariableExist", [P("VariableName", TXT)], "bool"),
    Function(f"{GI}GetValueOfEnvironmentVariable", [P("VariableName", TXT)], GC),
    Function(f"{GI}GetValueOfEnvironmentVariable",
             [P("VariableName", TXT), P("VariableContent", f"{GC} &", conv="object", none="accept")], "bool"),
    Function(f"{GI}UrlEncode", [P("Input", TXT)], GC),
    Function(f"{GI}UrlDecode", [P("Input", TXT)], GC),
    Function(f"{GI}ReplaceEnvironmentVariables",
             [P("Buffer", f"{GC} &", conv="object", none="accept"), P("ReplaceBlankBy20", "bool", "False")]),
] + folder("GenICamCacheFolder") + folder("GenICamLogConfig") + folder("GenICamCLProtocolFolder") + [
    Function(f"{GI}Tokenize", [P("str", TXT), P("delimiters", TXT, '" "')],
             out_list=("str", GCV, 1), result_doc_type="list"),
    Function(f"{GI}GetFiles", [P("FileTemplate", TXT), P("DirectoriesOnly", "bool", "False")],
             out_list=("str", GCV, 1), result_doc_type="list"),
    # only the address is used (to find the library holding it), never dereferenced
    Function(f"{GI}GetModulePathFromFunction", [P("pFunction", "void *")], GC),
]
