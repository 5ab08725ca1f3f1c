"""Node maps: INodeMap and INodeMapDyn, the concrete NodeMap built from an XML
description, the node-map pointers, the feature bag and the selector set."""
from model import Class, Function, Member

from genapi import nodeops as ops
from genapi.nodeops import F, GC, IVALUE, FEATURES, INODE, NODES, NS, P, STRINGS, TXT

SOURCES = ["nodemap.cpp"]

GCV = "Corvantis::GenICam::gcstring_vector"


def gcobj(name, type_=GC, **kw):
    """A gcstring parameter taken as a wrapped gcstring (by value or as an out-parameter)."""
    return P(name, type_, conv="object", **kw)


def inodemap(flavor="iface"):
    return [
        F("GetNodes", const=True, out_list=(INODE, NODES, 0), result_doc_type="list"),
        F("GetNode", [P("Name", TXT)], INODE, const=True),
        F("InvalidateNodes", const=True),
        F("Connect", [P("pPort", f"{NS}IPort *"), P("PortName", TXT)], "bool", const=True),
        F("Connect", [P("pPort", f"{NS}IPort *")], "bool", const=True),
        F("GetDeviceName", result=GC),
        F("Poll", [P("ElapsedTime", "int64_t")]),
        F("GetNumNodes", result="uint64_t", const=True),
    ]


def zip_data(prefix):
    return F("LoadXMLFromZIPData", [P("zipData", "void const *"), P("zipSize", "size_t")],
             custom=f"_wrap_{prefix}_LoadXMLFromZIPData", flags=1,
             prototype="void LoadXMLFromZIPData(void const *zipData, size_t zipSize)",
             doc="zipData is a bytes-like object (bytes, bytearray, memoryview, numpy array) holding "
                 "at least zipSize bytes; None is accepted only with a zipSize of 0. Raw wrapped "
                 "pointers are refused: their length cannot be checked.")


def preprocess(name):
    return F(name, [P("XMLFileName", TXT), P("StyleSheetFileName", TXT), P("OutputFileName", TXT),
                    P("XMLValidation", "uint32_t", "xvDefault", cdefault="0")])


def inodemapdyn(prefix):
    return [
        F("ClearAllNodes"),
        F("LoadXMLFromFile", [P("FileName", TXT)]),
        F("LoadXMLFromFileInject", [P("TargetFileName", TXT), P("InjectFileName", TXT)]),
        F("LoadXMLFromString", [P("XMLData", TXT)]),
        F("LoadXMLFromStringInject", [P("TargetXMLData", TXT), P("InjectXMLData", TXT)]),
        preprocess("PreprocessXMLFromFile"),
        F("MergeXMLFiles", [P("TargetFileName", TXT), P("InjectedFileName", TXT),
                            P("OutputFileName", TXT)]),
        F("ExtractIndependentSubtree", [P("XMLData", TXT), P("InjectXMLData", TXT),
                                        P("SubTreeRootNodeName", TXT),
                                        gcobj("ExtractedSubtree", f"{GC} &")]),
        F("GetSupportedSchemaVersions", const=True, out_list=("str", STRINGS, 0), result_doc_type="list"),
        F("LoadXMLFromZIPFile", [P("ZipFileName", TXT)]),
        zip_data(prefix),
        preprocess("PreprocessXMLFromZIPFile"),
    ]


def ideviceinfo():
    return [
        F("GetModelName", result=GC),
        F("GetVendorName", result=GC),
        F("GetToolTip", result=GC),
        F("GetStandardNameSpace", result=GC),
        F("GetGenApiVersion", [P("Version", f"{NS}Version_t &"), P("Build", "uint16_t &")]),
        F("GetSchemaVersion", [P("Version", f"{NS}Version_t &")]),
        F("GetDeviceVersion", [P("Version", f"{NS}Version_t &")]),
        F("GetProductGuid", result=GC),
        F("GetVersionGuid", result=GC),
    ]


NODEMAP = Class(
    f"{NS}NodeMap", "NodeMap",
    ctors=[[gcobj("DeviceName", default='"Device"', cdefault=f'{GC}("Device")', none="accept")]],
    members=[Member("_Ptr", f"{NS}INodeMap *", custom_set="_wrap_NodeMap__Ptr_set")],
    methods=[
        F("Destroy"),
        F("LoadXMLFromFile", [gcobj("FileName")]),
        F("LoadXMLFromZIPFile", [gcobj("FileName")]),
        F("LoadXMLFromFileInject", [gcobj("TargetFileName"), gcobj("InjectFileName")]),
        F("LoadXMLFromString", [P("XMLData", TXT)]),
        F("LoadXMLFromStringInject", [P("TargetXMLDataconst", TXT), P("InjectXMLData", TXT)]),
        zip_data("NodeMap"),
        F("GetSupportedSchemaVersions", const=True, out_list=("str", STRINGS, 0), result_doc_type="list"),
        F("ClearXMLCache", result="bool", static=True),
    ] + [f for f in inodemap()] + ideviceinfo() + [
        F("GetNodeMapHandle", result="void *"),
    ])

CLASSES = [
    Class(f"{NS}INodeMap", "INodeMap", methods=inodemap(), dtor=False),
    Class(f"{NS}INodeMapDyn", "INodeMapDyn", bases=[f"{NS}INodeMap"],
          methods=inodemapdyn("INodeMapDyn"), dtor=False),
    NODEMAP,
    ops.pointer_class("CNodeMapPtr", "INodeMap", "INodeMap", lambda: inodemap()),
    ops.pointer_class("CNodeMapDynPtr", "INodeMapDyn", "INodeMap",
                      lambda: inodemapdyn("CNodeMapDynPtr") + inodemap()),
    ops.pointer_class("CDeviceInfoPtr", "IDeviceInfo", "INodeMap", lambda: ideviceinfo()),
    Class(f"{NS}IPersistScript", "IPersistScript", dtor=False, methods=[
        F("SetInfo", [gcobj("Info")]),
        F("PersistFeature", [P("item", f"{NS}IValue &")]),
    ]),
    Class(f"{NS}CFeatureBag", "CFeatureBag", bases=[f"{NS}IPersistScript"], ctors=[[]], methods=[
        F("SetInfo", [gcobj("Info")]),
        F("PersistFeature", [P("item", f"{NS}IValue &")]),
        F("StoreToBag", [P("pNodeMap", f"{NS}INodeMap *"),
                         P("MaxNumPersistSkriptEntries", "int", "-1")], "int64_t"),
        F("LoadFromBag", [P("pNodeMap", f"{NS}INodeMap *"), P("Verify", "bool", "True"),
                          P("pErrorList", f"{GCV} *", "None")], "bool"),
        F("operator==", [P("FeatureBag", f"{NS}CFeatureBag const &")], "bool", const=True),
        F("GetFeatureBagHandle", result="void *"),
    ]),
    Class(f"{NS}CSelectorSet", "CSelectorSet", bases=[f"{NS}Node"], methods=[
        F("IsEmpty", result="bool"),
        F("SetFirst", result="bool"),
        F("SetNext", [P("Tick", "bool", "True")], "bool"),
        F("Restore"),
        F("ToString", result=GC),
        F("GetSelectorList", [P("Incremental", "bool", "False")],
          out_list=(IVALUE, FEATURES, 0), result_doc_type="list"),
    ]),
    # streams of the feature-bag text format; no function here creates one
    Class("std::istream", "istream", dtor=False),
    Class("std::ostream", "ostream", dtor=False),
]

FUNCTIONS = [
    Function(f"{NS}EatComments", [P("is", "std::istream &")], "std::istream &"),
    Function(f"{NS}operator>>", [P("is", "std::istream &"), P("FeatureBag", f"{NS}CFeatureBag &")],
             "std::istream &", pyname="__rshift__", call="({a1} >> {a2})"),
    Function(f"{NS}operator<<", [P("os", "std::ostream &"), P("FeatureBag", f"{NS}CFeatureBag &")],
             "std::ostream &", pyname="__lshift__", call="({a1} << {a2})"),
]
