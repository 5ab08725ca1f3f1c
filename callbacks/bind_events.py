"""Event handlers: the common base EventHandler, the handler interfaces, the ten handler
classes Python subclasses (directors), the log record, and the module's own NodeCallback
with its registration functions."""
from model import Class, Function, Param

SOURCES = ["events.cpp", "nodecallback.cpp"]
INCLUDES = ["callbacks/NodeCallback.h"]

# Registrations with the SDK keep the handler's Python instance alive until unregistered
# (see Swig::keep_registered): method name -> (action, kind, handler parameter index).
KEEPALIVE = {
    "RegisterEventHandler": ("add", "event", 0),
    "UnregisterEventHandler": ("remove", "event", 0),
    "RegisterLoggingEventHandler": ("add", "logging", 0),
    "UnregisterLoggingEventHandler": ("remove", "logging", 0),
    "UnregisterAllLoggingEventHandlers": ("clear", "logging", None),
    # the system's handlers and those of its interfaces and cameras end with it
    "ReleaseInstance": ("clear_all", "event", None),
}

CAM = "Corvantis::CameraPtr"
IFACE = "Corvantis::InterfacePtr"
SELF = [[Param("_self", "PyObject *")]]


def on(name, pname, ptype, **kw):
    return Function(name, [Param(pname, ptype, **({"conv": kw.pop("conv")} if "conv" in kw else {}))], **kw)


# (interface, its direct wrapped bases, its public virtual methods)
INTERFACES = [
    ("IDeviceArrivalEventHandler", [on("OnDeviceArrival", "pCamera", CAM)]),
    ("IDeviceRemovalEventHandler", [on("OnDeviceRemoval", "pCamera", CAM)]),
    ("IInterfaceEventHandler", [on("OnDeviceArrival", "pCamera", CAM), on("OnDeviceRemoval", "pCamera", CAM)]),
    ("IInterfaceArrivalEventHandler", [on("OnInterfaceArrival", "pInterface", IFACE)]),
    ("IInterfaceRemovalEventHandler", [on("OnInterfaceRemoval", "pInterface", IFACE)]),
    ("ISystemEventHandler", [on("OnInterfaceArrival", "pInterface", IFACE),
                             on("OnInterfaceRemoval", "pInterface", IFACE)]),
    ("IDeviceEventHandler", [on("OnDeviceEvent", "eventName", "Corvantis::GenICam::gcstring", conv="object"),
                             Function("GetDeviceEventId", result="uint64_t"),
                             Function("GetDeviceEventName", result="Corvantis::GenICam::gcstring",
                                      result_conv="object")]),
    ("IImageEventHandler", []),
    ("IImageListEventHandler", []),
    ("ILoggingEventHandler", [on("OnLogEvent", "eventPtr", "Corvantis::LoggingEventDataPtr")]),
]


def forwarded(fn: Function, pure=True, protected=False) -> Function:
    return Function(fn.name, fn.params, result=fn.result, result_conv=fn.result_conv, director=True,
                    pure=pure, protected=protected)


# (class, its director methods)
HANDLERS = [
    ("DeviceArrivalEventHandler", [forwarded(on("OnDeviceArrival", "pCamera", CAM))]),
    ("DeviceRemovalEventHandler", [forwarded(on("OnDeviceRemoval", "pCamera", CAM))]),
    ("InterfaceEventHandler", [forwarded(on("OnDeviceArrival", "pCamera", CAM)),
                               forwarded(on("OnDeviceRemoval", "pCamera", CAM))]),
    ("InterfaceArrivalEventHandler", [forwarded(on("OnInterfaceArrival", "pInterface", IFACE))]),
    ("InterfaceRemovalEventHandler", [forwarded(on("OnInterfaceRemoval", "pInterface", IFACE))]),
    ("SystemEventHandler", [forwarded(on("OnInterfaceArrival", "pInterface", IFACE)),
                            forwarded(on("OnInterfaceRemoval", "pInterface", IFACE))]),
    ("DeviceEventHandler", [forwarded(f, pure=f.name == "OnDeviceEvent") for f in INTERFACES[6][1]]),
    ("ImageEventHandler", [forwarded(on("OnImageEvent", "image", "Corvantis::ImagePtr"), protected=True)]),
    ("ImageListEventHandler", [forwarded(on("OnImageListEvent", "imageList", "Corvantis::ImageList"),
                                         protected=True)]),
    ("LoggingEventHandler", [forwarded(on("OnLogEvent", "eventPtr", "Corvantis::LoggingEventDataPtr"))]),
]

EVENT_HANDLER = Class("Corvantis::EventHandler", "EventHandler", abstract=True, guard_delete=True, methods=[
    Function("SetEventType", [Param("eventType", "Corvantis::EventType")]),
    Function("GetEventType", result="Corvantis::EventType"),
    Function("GetEventPayloadDataSize", result="size_t"),
    Function("GetEventPayloadData", result="void const *", custom="_wrap_EventHandler_GetEventPayloadData",
             flags=8, result_doc_type="numpy.ndarray"),
])

LOG_TEXT = ("GetCategoryName", "GetLogMessage", "GetNDC", "GetPriorityName", "GetThreadName", "GetTimestamp")
LOGGING_EVENT_DATA = Class("Corvantis::LoggingEventData", "LoggingEventData", abstract=True, methods=[
    Function("GetCategoryName", result="char const *"),
    Function("GetLogMessage", result="char const *"),
    Function("GetNDC", result="char const *"),
    Function("GetPriority", result="int"),
    Function("GetPriorityName", result="char const *"),
    Function("GetThreadName", result="char const *"),
    Function("GetTimestamp", result="char const *"),
])

NODE_CALLBACK = Class("NodeCallback", "NodeCallback", director=True, abstract=True, ctors=SELF, methods=[
    Function("CallbackFunction", [Param("node", "Corvantis::GenApi::INode *")], director=True, pure=True),
])

CLASSES = [EVENT_HANDLER, LOGGING_EVENT_DATA]
CLASSES += [Class(f"Corvantis::{name}", name, abstract=True, guard_delete=True, methods=methods)
            for name, methods in INTERFACES]
CLASSES += [Class(f"Corvantis::{name}", name, director=True, abstract=True, ctors=SELF, methods=methods)
            for name, methods in HANDLERS]
CLASSES.append(NODE_CALLBACK)

FUNCTIONS = [
    Function("RegisterNodeCallback", [Param("pNode", "Corvantis::GenApi::INode *"), Param("f", "NodeCallback &")],
             keepalive=("add", "node", 1),
             doc="Calls f.CallbackFunction(node) on the changing thread whenever the node changes. "
                 "The callback object stays alive while registered."),
    Function("DeregisterNodeCallback", [Param("f", "NodeCallback &")], keepalive=("remove", "node", 0),
             doc="Removes the most recent registration of f, whatever node it was made on."),
]
