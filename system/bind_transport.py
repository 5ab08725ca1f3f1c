"""The transport-layer records TransportLayerSystem, TransportLayerInterface,
TransportLayerDevice and TransportLayerStream: typed references to the nodes of a transport
layer node map, one member per field of data/tl_records.txt."""
import re
import sys

from model import Class, Member, Param

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/data")
import load  # noqa: E402  (the data tables)


def field_type(ntype: str) -> str:
    m = re.match(r"IEnumerationT< (\w+) >$", ntype)
    if m:
        return f"Corvantis::GenApi::IEnumerationT< Corvantis::{m.group(1)} > &"
    return f"Corvantis::GenApi::{ntype} &"


# A field keeps referring to its node: the setter only checks its arguments.
CLASSES = [
    Class(f"Corvantis::{record}", record,
          ctors=[[Param("nodeMapTLDevice", "Corvantis::GenApi::INodeMap *")]],
          members=[Member(name, field_type(ntype)) for name, ntype in fields])
    for record, fields in load.tl_records().items()
]
