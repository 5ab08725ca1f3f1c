"""Browse a node map: print the category tree with values, access modes and units."""
import sys
from typing import Any

import PyCorv

ACCESS = {PyCorv.RW: "RW", PyCorv.RO: "RO", PyCorv.WO: "WO", PyCorv.NA: "NA", PyCorv.NI: "NI"}


def show(node: Any, depth: int = 0, max_depth: int = 2) -> None:
    node = PyCorv.principal(node)  # IFloat, IInteger, ICategory, ... instead of a bare INode
    indent = "  " * depth
    if isinstance(node, PyCorv.ICategory):
        print("%s%s/" % (indent, node.GetName()))
        if depth < max_depth:
            for child in node.GetFeatures():
                show(child, depth + 1, max_depth)
        return
    mode = ACCESS.get(node.GetAccessMode(), "?")
    if mode == "NI":
        return  # not implemented on this model
    value = node.ToString() if PyCorv.IsReadable(node) and not isinstance(node, PyCorv.ICommand) else ""
    unit = node.GetUnit() if isinstance(node, (PyCorv.IFloat, PyCorv.IInteger)) else ""
    print("%s%s = %s %s [%s]" % (indent, node.GetName(), value, unit, mode))


def main(category: str = "ImageFormatControl") -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            nodemap = cam.GetNodeMap()
            print("%d nodes; '%s' is %s" % (len(nodemap), category, "there" if category in nodemap else "absent"))
            show(nodemap.GetNode(category))
            # the transport layer has node maps of its own
            show(cam.GetTLStreamNodeMap().GetNode("Root"), max_depth=2)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ImageFormatControl")
