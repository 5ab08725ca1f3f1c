"""Node pointers: CPointer< T,B > views of a node (or node map) through one interface.

A pointer built from a node of another kind is empty; every forwarded operation goes
through the pointer's operator->, which raises the SDK's -2005 error for an empty one."""
from model import Class, Param

from genapi import nodeops as ops
from genapi.nodeops import F, NS, pointer_class

SOURCES = ["registers.cpp"]  # CRegisterPtr_Get and _Set

# (Python name, viewed interface, accepted interface, forwarded operations)
NODE_POINTERS = [
    ("CBasePtr", "IBase", "IBase", lambda: ops.ibase("ptr")),
    ("CNodePtr", "INode", "IBase", lambda: ops.inode("ptr")),
    ("CValuePtr", "IValue", "IBase", lambda: ops.inode("ptr") + ops.ivalue("ptr")),
    ("CCategoryPtr", "ICategory", "IBase", lambda: value_ptr("ICategory")),
    ("CBooleanPtr", "IBoolean", "IBase", lambda: value_ptr("IBoolean")),
    ("CIntegerPtr", "IInteger", "IBase", lambda: value_ptr("IInteger")),
    ("CStringPtr", "IString", "IBase", lambda: value_ptr("IString")),
    ("CRegisterPtr", "IRegister", "IBase",
     lambda: ops.inode("ptr") + ops.ivalue("ptr") + ops.iregister("ptr", "CRegisterPtr")),
    ("CEnumerationPtr", "IEnumeration", "IBase", lambda: value_ptr("IEnumeration")),
    ("CEnumEntryPtr", "IEnumEntry", "IBase", lambda: value_ptr("IEnumEntry")),
    ("CSelectorPtr", "ISelector", "IBase", lambda: ops.iselector("ptr")),
    ("CCommandPtr", "ICommand", "IBase", lambda: value_ptr("ICommand")),
]


def value_ptr(iface):
    return ops.inode("ptr") + ops.ivalue("ptr") + ops.OWN[iface]("ptr")


CLASSES = [pointer_class(*row) for row in NODE_POINTERS] + [
    pointer_class("_SWIG_CFltPtr", "IFloat", "IBase",
                  lambda: value_ptr("IFloat"),
                  spelling=f"{NS}CPointer< {NS}IFloat,{NS}IBase >"),
    Class(f"{NS}CFloatPtr", "CFloatPtr", bases=[f"{NS}CPointer< IFloat,IBase >"], dtor=False,
          ctors=[[], [Param("pB", f"{NS}IBase *", conv="nocheck")]],
          methods=[F("GetIntAlias", result=f"{NS}IInteger *"),
                   F("GetEnumAlias", result=f"{NS}IEnumeration *")]),
]
