"""Typed enumeration nodes IEnumerationT< E >: one class per SDK enum type of the data
tables. The value is the index of an entry in E's declaration, mapped by the SDK to the
entry of that name; the nodes belong to camera and transport-layer objects, so the
classes have no constructor or destructor."""
import load
from model import Class

from genapi.nodeops import ENTRY, F, NS, P, READ


def typed(e):
    et = f"{e.namespace}::{e.ctype}"
    cname = f"{NS}IEnumerationT< {e.ctype} >"
    return Class(cname, f"IEnumerationT_{e.ctype}", dtor=False,
                 bases=[f"{NS}IEnumeration", f"{NS}IEnumReference"], methods=[
        F("SetValue", [P("Value", et), P("Verify", "bool", "True")]),
        F("GetValue", READ, et),
        F("operator()", result=et),
        # the device-value lookup comes from IEnumeration (not hidden by the typed one)
        F("GetEntry", [P("IntValue", "int64_t const")], ENTRY,
          call=f"static_cast<{NS}IEnumeration *>({{self}})->GetEntry({{args}})"),
        F("GetEntry", [P("Value", f"{et} const")], ENTRY),
        F("GetCurrentEntry", READ, ENTRY),
    ])


CLASSES = [typed(e) for e in load.typed_enums()]
