"""GenApi node interfaces: IBase to ICategory and the auxiliary interfaces.

Nodes belong to their node map: no interface has a constructor or a destructor, and
every node pointer handed to Python is borrowed."""
from model import Class

from genapi import nodeops as ops
from genapi.nodeops import F, NS, GC, IVALUE, FEATURES, P

SOURCES = ["registers.cpp"]

# CallbackHandleType is an int typedef: it travels as a 32-bit int like the enums.
ENUMS = [f"{NS}CallbackHandleType"]
# the byte pointer of the register reads' pointer form (hand-written wrappers)
TYPES = ["uint8_t *"]


def iface(name, methods, bases=()):
    return Class(NS + name, name, bases=[NS + b for b in bases], methods=methods, dtor=False)


def value_iface(name):
    return iface(name, ops.OWN[name]("iface"), ["IValue"])


CLASSES = [
    iface("IBase", ops.ibase("iface")),
    iface("ISelector", ops.iselector("iface")[1:], ["IBase"]),
    iface("INode", ops.inode("iface")[4:], ["IReference", "ISelector"]),
    iface("IValue", ops.ivalue("iface"), ["INode"]),
    value_iface("IInteger"),
    value_iface("IFloat"),
    value_iface("IBoolean"),
    value_iface("ICommand"),
    value_iface("IString"),
    iface("IRegister", ops.iregister("iface", "IRegister"), ["IValue"]),
    value_iface("IEnumeration"),
    value_iface("IEnumEntry"),
    value_iface("ICategory"),
    iface("IReference", [F("SetReference", [P("pBase", ops.INODE)])]),
    iface("IEnumReference", [
        F("SetEnumReference", [P("Index", "int"), P("Name", GC, conv="object")]),
        F("SetNumEnums", [P("NumEnums", "int")]),
    ]),
    iface("ISelectorDigit", [
        F("SetFirst", result="bool"),
        F("SetNext", [P("Tick", "bool", "True")], "bool"),
        F("Restore"),
        F("ToString", result=GC),
        F("GetSelectorList", [P("Incremental", "bool", "False")],
          out_list=(IVALUE, FEATURES, 0), result_doc_type="list"),
    ]),
    iface("IDestroy", [F("Destroy")]),
    iface("IDeviceInfo", [
        F("GetModelName", result=GC),
        F("GetVendorName", result=GC),
        F("GetToolTip", result=GC),
        F("GetStandardNameSpace", result=GC),
        F("GetGenApiVersion", [P("Version", f"{NS}Version_t &"), P("Build", "uint16_t &")]),
        F("GetSchemaVersion", [P("Version", f"{NS}Version_t &")]),
        F("GetDeviceVersion", [P("Version", f"{NS}Version_t &")]),
        F("GetProductGuid", result=GC),
        F("GetVersionGuid", result=GC),
    ]),
    # ports are only passed to Connect; nothing here creates one
    iface("IPort", []),
    # native node callbacks are made by RegisterNodeCallback; here they are only passed on
    iface("CNodeCallback", []),
]
