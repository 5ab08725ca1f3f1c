"""Image lists: the interface IImageList and the value class ImageList (copies share the
images' handles). The ImageList_ functions keep the interpreter lock (the class can be
subclassed in Python); the IImageList_ ones release it.

Hand-written (processing.cpp): IImageList___getitem__ (SDK failures become IndexError),
the director of ImageList is generated."""
from model import Class, Function, Param

SOURCES = ["processing.cpp"]

IMG = "Corvantis::ImagePtr"


def list_methods(keep_lock):
    def F(name, params=(), result="void", const=False, **kw):
        # the subclassable class forwards its virtual methods to Python overrides
        return Function(name, list(params), result=result, const=const, keep_lock=keep_lock,
                        director=keep_lock, **kw)

    P = Param
    return [
        F("GetSize", [], "unsigned int", const=True),
        F("GetByIndex", [P("index", "unsigned int")], IMG, const=True),
        F("GetByPixelFormat", [P("pixelFormat", "Corvantis::PixelFormatEnums")], IMG, const=True),
        F("GetByStreamIndex", [P("streamIndex", "uint64_t")], IMG, const=True),
        F("GetByPayloadType", [P("payloadType", "Corvantis::ImagePayloadType")], IMG, const=True),
        F("Clear"),
        F("RemoveByIndex", [P("index", "unsigned int")]),
        F("RemoveByPixelFormat", [P("pixelFormat", "Corvantis::PixelFormatEnums")]),
        F("RemoveByStreamIndex", [P("streamIndex", "uint64_t")]),
        F("RemoveByPayloadType", [P("payloadType", "Corvantis::ImagePayloadType")]),
        F("Append", [P("list", "Corvantis::ImageList const &")]),
        F("Add", [P("image", "Corvantis::ImagePtr const")]),
        F("Release"),
        F("Save", [P("filename", "char const *")], const=True),
    ]


IIMAGELIST = Class(
    "Corvantis::IImageList", "IImageList", abstract=True,
    methods=list_methods(False) + [
        Function("operator[]", [Param("i", "size_t")], result=IMG, const=True, pyname="__getitem__",
                 custom="_wrap_IImageList___getitem__", flags=1),
        Function("__len__", [], result="unsigned int", const=True, pyname="__len__",
                 call="{self}->GetSize()"),
    ])

IMAGELIST = Class(
    "Corvantis::ImageList", "ImageList", bases=["Corvantis::IImageList"], director=True,
    ctors=[[Param("_self", "PyObject *")],
           [Param("_self", "PyObject *"), Param("iface", "Corvantis::ImageList const &")]],
    methods=list_methods(True) + [
        Function("Load", [Param("filename", "char const *")], result="Corvantis::ImageList", static=True),
    ])

CLASSES = [IIMAGELIST, IMAGELIST]
