"""Reference-counted handles: for each of the five SDK handle types, the base handle class
(one BasePtr instance: constructors, dereference, validity, comparisons, and forwarders of
every method and member of the pointee's description) and the typed handle class (the
SDK's named subclass, whose constructors only make empty handles).

A Python handle object owns one heap copy of an SDK handle, and so one reference to the
pointee. Forwarders call through operator->, which raises the SDK's error on an empty
handle."""
from model import Class, Function, Param

# (base handle class, pointee, template arguments as the inheritance table spells them,
#  as messages spell them, typed handle class)
PAIRS = [
    ("_SWIG_SysPtr", "ISystem", "ISystem,ISystem", "ISystem", "SystemPtr"),
    ("_SWIG_IFacePtr", "IInterface", "IInterface,IInterface", "IInterface", "InterfacePtr"),
    ("_SWIG_CamPtr", "Camera", "Camera,ICameraBase", "Camera,ICameraBase", "CameraPtr"),
    ("_SWIG_ImgPtr", "IImage", "IImage,IImage", "IImage", "ImagePtr"),
    ("_SWIG_LogPtr", "LoggingEventData", "LoggingEventData,LoggingEventData", "LoggingEventData",
     "LoggingEventDataPtr"),
]

# Pointees that no description names yet travel as opaque pointers.
TYPES = ["Corvantis::IInterface *", "Corvantis::LoggingEventData *"]

ALIASES = {}
CLASSES = []


def _qualified(args: str) -> str:
    return ",".join("Corvantis::" + a for a in args.split(","))


for base, pointee, targs, sargs, typed in PAIRS:
    cname = f"Corvantis::BasePtr< {targs} >"
    # the handle as its copy constructor's parameter names it
    other = f"Corvantis::BasePtr< {_qualified(sargs)} >"
    ALIASES[other] = cname
    ref = f"{other} const &"
    target = f"Corvantis::{pointee} *"

    def compare(op):
        return [Function(op, [Param("rT", ref, doc_type=f"BasePtr< {sargs} > const &")], result="bool",
                         const=True),
                Function(op, [Param("arg2", "std::nullptr_t")], result="bool", const=True),
                Function(op, [Param("nMustBeNull", "int")], result="bool", const=True),
                Function(op, [Param("nMustBeNull", "long")], result="bool", const=True)]

    CLASSES.append(Class(
        cname, base, spelling=f"Corvantis::BasePtr< {sargs} >", forward=f"Corvantis::{pointee}",
        ctors=[[], [Param("other", ref)]],
        methods=[
            Function("operator->", result=target, const=True, result_doc_type=pointee),
            Function("get", result=target, const=True, result_doc_type=pointee),
            # declared not to throw
            Function("IsValid", result="bool", const=True, translate=False),
            Function("operator bool", result="bool", const=True, translate=False),
        ] + compare("operator==") + compare("operator!=")))
    CLASSES.append(Class(
        f"Corvantis::{typed}", typed, bases=[cname],
        ctors=[[], [Param("arg1", "int const")], [Param("arg1", "long const")],
               [Param("arg1", "std::nullptr_t const")]]))
