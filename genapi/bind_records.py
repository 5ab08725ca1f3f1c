"""GenApi value classes: Version_t and the E<Enum>Class text conversions.

Both are owned when Python creates them, so both get a destructor: without one every
owned object would leak its native object at death."""
from model import Class, Function, Member, Param

GCSTRING = "Corvantis::GenICam::gcstring"

# The GenApi enums that have a text-conversion class, in declaration order.
ENUM_CLASSES = ["ESign", "EEndianess", "ERepresentation", "EVisibility", "EAccessMode",
                "ECachingMode", "ENameSpace", "EYesNo", "EStandardNameSpace", "ESlope",
                "EDisplayNotation", "EInputDirection", "EGenApiSchemaVersion"]


def enum_class(enum):
    etype = f"Corvantis::GenApi::{enum}"
    return Class(f"Corvantis::GenApi::{enum}Class", f"{enum}Class", ctors=[[]], methods=[
        Function("FromString", [Param("ValueStr", f"{GCSTRING} const &"),
                                Param("pValue", f"{etype} *")], result="bool", static=True),
        Function("ToString", [Param("ValueStr", f"{GCSTRING} &"),
                              Param("pValue", f"{etype} *")], static=True),
        Function("ToString", [Param("Value", etype)], result=GCSTRING, static=True),
    ])


CLASSES = [
    Class("Corvantis::GenApi::Version_t", "Version_t", ctors=[[]], members=[
        Member("Major", "uint16_t"),
        Member("Minor", "uint16_t"),
        Member("SubMinor", "uint16_t"),
    ]),
] + [enum_class(e) for e in ENUM_CLASSES]
