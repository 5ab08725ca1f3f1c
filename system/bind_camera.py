"""Cameras: ICameraBase, CameraBase, Camera with its 765 feature members (one reference per
feature of data/features.txt), and the camera lists. The camera handle _SWIG_CamPtr forwards
all of these (bind_handles.py)."""
import re
import sys

from model import Class, Function, Member, Param

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/data")
import load  # noqa: E402  (the data tables)

SOURCES = ["camera.cpp"]

INFINITE = "EVENT_TIMEOUT_INFINITE"
NODEMAP = "Corvantis::GenApi::INodeMap &"


def timeout(default=True):
    return Param("grabTimeout", "uint64_t", default=INFINITE if default else None,
                 cdefault="Corvantis::EVENT_TIMEOUT_INFINITE" if default else None)


def camera_methods(base: bool):
    """The operations of ICameraBase (base=True) or CameraBase, in slot order."""
    stream = Param("streamIndex", "uint64_t", default=None if base else "0")
    ms = [
        Function("Init", doc="Opens the camera: its node map becomes usable."),
        Function("DeInit", doc="Closes the camera; refused while event handlers are registered."),
        Function("IsInitialized", result="bool", const=True),
        Function("IsValid", result="bool", const=True),
        Function("GetNodeMap", result=NODEMAP, const=True,
                 doc="The camera's GenICam node map, valid between Init and DeInit."),
        Function("GetTLDeviceNodeMap", result=NODEMAP, const=True),
        Function("GetTLStreamNodeMap", [stream], result=NODEMAP, const=True),
        Function("GetAccessMode", result="Corvantis::GenApi::EAccessMode", const=True),
    ]
    if base:
        ms += [
            Function("ReadPort", [Param("iAddress", "uint64_t")], result="uint32_t",
                     custom="_wrap_ICameraBase_ReadPort", flags=1),
            Function("WritePort", [Param("iAddress", "uint64_t"), Param("pBuffer", "uint32_t")],
                     custom="_wrap_ICameraBase_WritePort", flags=1),
        ]
    ms += [
        Function("BeginAcquisition", doc="Starts acquiring images."),
        Function("EndAcquisition", doc="Stops acquiring images."),
        Function("GetBufferOwnership", result="Corvantis::BufferOwnership", const=True),
        Function("SetBufferOwnership", [Param("mode", "Corvantis::BufferOwnership")]),
        Function("GetUserBufferCount", result="uint64_t", const=True),
        Function("GetUserBufferSize", result="uint64_t", const=True),
        Function("GetUserBufferTotalSize", result="uint64_t", const=True),
        Function("SetUserBuffers", [Param("pMemBuffers", "void *const"), Param("totalSize", "uint64_t")],
                 custom=f"_wrap_{'ICameraBase' if base else 'CameraBase'}_SetUserBuffers", flags=1,
                 doc="Memory for the camera's buffers (ownership USER). The pointer is taken as it "
                     "is: the caller vouches that it addresses totalSize writable bytes that outlive "
                     "the acquisition. (None, 0) forgets the buffers."),
        Function("SetUserBuffers", [Param("ppMemBuffers", "void **const"),
                                    Param("bufferCount", "uint64_t const"),
                                    Param("bufferSize", "uint64_t const")],
                 custom=f"_wrap_{'ICameraBase' if base else 'CameraBase'}_SetUserBuffers", flags=1,
                 doc="The same with bufferCount separate buffers of bufferSize bytes each, for which "
                     "the caller vouches likewise."),
        Function("GetNextImage", [timeout(), Param("streamIndex", "uint64_t", default="0")],
                 result="Corvantis::ImagePtr",
                 doc="Waits up to grabTimeout ms for the next image of the stream; the image counts "
                     "as in use until it is released."),
        Function("GetNextImageSync", [timeout()], result="Corvantis::ImageList",
                 doc="The next image of every stream of the camera."),
        Function("GetDeviceID", result="Corvantis::GenICam::gcstring", const=True),
        Function("GetUniqueID", result="Corvantis::GenICam::gcstring", const=True),
        Function("IsStreaming", result="bool", const=True),
        Function("GetGuiXml", result="Corvantis::GenICam::gcstring", const=True),
        Function("RegisterEventHandler", [Param("evtHandlerToRegister", "Corvantis::EventHandler &")]),
        Function("RegisterEventHandler", [Param("evtHandlerToRegister", "Corvantis::DeviceEventHandler &"),
                                          Param("eventName", "Corvantis::GenICam::gcstring const &")]),
        Function("RegisterEventHandler", [Param("evtHandlerToRegister", "Corvantis::ImageEventHandler &"),
                                          Param("streamIndex", "uint64_t")]),
        Function("UnregisterEventHandler", [Param("evtHandlerToUnregister", "Corvantis::EventHandler &")]),
        Function("GetNumImagesInUse", result="unsigned int"),
        Function("GetActiveNumDataStreams", result="unsigned int"),
        Function("GetNumDataStreams", result="unsigned int"),
        Function("DiscoverMaxPacketSize", result="unsigned int"),
        Function("ForceIP"),
    ]
    return ms


def tl_members():
    return [Member("TLDevice", "Corvantis::TransportLayerDevice", readonly=True),
            Member("TLStream", "Corvantis::TransportLayerStream", readonly=True)]


def feature_type(ntype: str) -> str:
    m = re.match(r"IEnumerationT< (\w+) >$", ntype)
    if m:
        return f"Corvantis::GenApi::IEnumerationT< Corvantis::{m.group(1)} > &"
    return f"Corvantis::GenApi::{ntype} &"


# One reference member per feature: the getter returns the camera's node (borrowed), the
# setter checks its argument and keeps the member as it is.
FEATURES = [Member(name, feature_type(ntype)) for name, ntype in load.features()]


def list_methods(keep_lock: bool, concrete: bool):
    # the subclassable list forwards its virtual methods to Python overrides
    kw = dict(keep_lock=keep_lock, director=keep_lock)
    cam = "Corvantis::CameraPtr"
    ms = [
        Function("GetSize", result="unsigned int", const=True, **kw),
        Function("GetByIndex", [Param("index", "unsigned int")], result=cam, const=True,
                 **kw),
        Function("GetBySerial", [Param("serialNumber", "std::string",
                                       doc="The serial number of the camera object to retrieve")],
                 result=cam, const=True, keep_lock=keep_lock,
                 doc="Returns a pointer to a camera object with the specified serial number.",
                 result_doc="A pointer to an camera object."),
        Function("GetByDeviceID", [Param("deviceID", "std::string")], result=cam, const=True,
                 **kw),
        Function("Clear", **kw),
        Function("Add", [Param("camera", f"{cam} const", doc_type="CameraPtr")], **kw),
        Function("Remove", [Param("camera", cam, doc_type="CameraPtr")], **kw),
        Function("RemoveBySerial", [Param("serialNumber", "std::string")], **kw),
        Function("RemoveByIndex", [Param("index", "unsigned int")], **kw),
        Function("RemoveByDeviceID", [Param("deviceID", "std::string")], **kw),
        Function("Append", [Param("list", "Corvantis::CameraList const &")], **kw),
    ]
    if not concrete:
        ms += [Function("operator[]", [Param("i", "size_t")], result=cam, const=True,
                        custom="_wrap_ICameraList___getitem__", flags=1),
               Function("GetSize", pyname="__len__", result="unsigned int", const=True)]
    return ms


def delete(pyname):
    # cameras belong to their handles: deleting through a borrowed pointer does nothing
    return Function(f"delete_{pyname}", custom=f"_wrap_delete_{pyname}", flags=8)


CLASSES = [
    Class("Corvantis::ICameraBase", "ICameraBase", abstract=True, dtor=False,
          methods=camera_methods(True), members=tl_members()),
    Class("Corvantis::CameraBase", "CameraBase", bases=["Corvantis::ICameraBase"], dtor=False,
          methods=camera_methods(False), members=tl_members()),
    Class("Corvantis::Camera", "Camera", bases=["Corvantis::CameraBase"], dtor=False,
          methods=[Function("Init", doc="")], members=FEATURES),
    Class("Corvantis::ICameraList", "ICameraList", abstract=True, methods=list_methods(False, False)),
    Class("Corvantis::CameraList", "CameraList", bases=["Corvantis::ICameraList"], director=True,
          ctors=[[Param("_self", "PyObject *")],
                 [Param("_self", "PyObject *"), Param("iface", "Corvantis::CameraList const &")]],
          methods=list_methods(True, True)),
]

TYPES = ["void **"]
FUNCTIONS = [delete("ICameraBase"), delete("CameraBase"), delete("Camera")]
