"""Node maps of the GenApi binding tests, built from the XML fixtures without a device."""
import os

import PyCorv

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "genicam")
XML_PATH = os.path.join(DATA, "binding_features.xml")
with open(XML_PATH, encoding="utf-8") as _f:
    XML = _f.read()


def load_map(xml=XML, name=None):
    """A NodeMap (owned by the returned proxy) loaded from XML text."""
    nm = PyCorv.NodeMap(PyCorv.gcstring(name)) if name else PyCorv.NodeMap()
    nm.LoadXMLFromString(xml)
    return nm


# A node map hands out INode pointers; the value interfaces are reached through the node
# pointer of the node's principal interface.
_POINTERS = {
    "intfIValue": "CValuePtr", "intfIInteger": "CIntegerPtr", "intfIBoolean": "CBooleanPtr",
    "intfICommand": "CCommandPtr", "intfIFloat": "CFloatPtr", "intfIString": "CStringPtr",
    "intfIRegister": "CRegisterPtr", "intfICategory": "CCategoryPtr",
    "intfIEnumeration": "CEnumerationPtr", "intfIEnumEntry": "CEnumEntryPtr",
}


def typed(nodemap, name):
    """The node called name, as a borrowed pointer of its principal interface."""
    import _PyCorv as m
    node = m.INodeMap_GetNode(nodemap, name)
    kind = m.INode_GetPrincipalInterfaceType(node)
    ptr_class = next(getattr(PyCorv, p) for k, p in _POINTERS.items() if getattr(PyCorv, k) == kind)
    return ptr_class(node).__deref__()
