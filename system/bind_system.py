"""The system and its interfaces: ISystem / System (reached through System.GetInstance),
IInterface, and the interface lists. The handles _SWIG_SysPtr and _SWIG_IFacePtr forward
these methods (bind_handles.py)."""
from model import Class, Function, Member, Param

SOURCES = ["lists.cpp"]

HANDLER = "Corvantis::EventHandler &"
ACTION_DOC = ("Sends an action command to the cameras; those whose device key, group key and "
              "group mask match fire their Action0 trigger. With requestAck, up to *pResultSize "
              "answers are written to results and *pResultSize is set to their number.")


def action_command():
    return Function("SendActionCommand", [
        Param("deviceKey", "unsigned int"),
        Param("groupKey", "unsigned int"),
        Param("groupMask", "unsigned int"),
        Param("actionTime", "unsigned long long", default="0"),
        Param("requestAck", "bool", default="False"),
        Param("pResultSize", "unsigned int *", default="None"),
        Param("results", "Corvantis::ActionCommandResult []", default="0", cdefault="nullptr"),
    ], doc=ACTION_DOC)


def system_methods():
    return [
        Function("ReleaseInstance", doc="Ends the use of the system; refused while camera handles or "
                                        "images of its cameras are still in use."),
        Function("GetInterfaces", [Param("updateInterface", "bool", default="True")],
                 result="Corvantis::InterfaceList", doc="The transport-layer interfaces."),
        Function("UpdateInterfaceList"),
        Function("GetCameras", [Param("updateInterfaces", "bool", default="True"),
                                Param("updateCameras", "bool", default="True")],
                 result="Corvantis::CameraList", doc="The cameras of every interface."),
        Function("UpdateCameras", [Param("updateInterfaces", "bool", default="True")], result="bool",
                 doc="Looks for cameras again; true when the set of cameras changed."),
        Function("RegisterEventHandler", [Param("evtHandlerToRegister", HANDLER),
                                          Param("updateInterface", "bool", default="False")]),
        Function("UnregisterEventHandler", [Param("evtHandlerToUnregister", HANDLER)]),
        Function("RegisterLoggingEventHandler", [Param("handler", "Corvantis::LoggingEventHandler &")]),
        Function("UnregisterAllLoggingEventHandlers"),
        Function("UnregisterLoggingEventHandler", [Param("handler", "Corvantis::LoggingEventHandler &")]),
        Function("SetLoggingEventPriorityLevel", [Param("level", "Corvantis::CorvantisLogLevel")]),
        Function("GetLoggingEventPriorityLevel", result="Corvantis::CorvantisLogLevel"),
        Function("IsInUse", result="bool"),
        action_command(),
        Function("GetLibraryVersion", result="Corvantis::LibraryVersion"),
        Function("GetTLNodeMap", result="Corvantis::GenApi::INodeMap &", const=True),
    ]


def interface_methods():
    return [
        Function("GetCameras", [Param("updateCameras", "bool", default="True")],
                 result="Corvantis::CameraList", const=True, doc="The cameras of this interface."),
        Function("UpdateCameras", result="bool"),
        Function("GetTLNodeMap", result="Corvantis::GenApi::INodeMap &", const=True),
        Function("RegisterEventHandler", [Param("evtHandlerToRegister", HANDLER)]),
        Function("UnregisterEventHandler", [Param("evtHandlerToUnregister", HANDLER)]),
        Function("IsCameraInUse", result="bool", const=True),
        action_command(),
    ]


def interface_list_methods(keep_lock: bool, concrete: bool):
    # the subclassable list forwards its virtual methods to Python overrides
    kw = dict(keep_lock=keep_lock, director=keep_lock)
    ms = [
        Function("GetSize", result="unsigned int", const=True, **kw),
        Function("GetByIndex", [Param("index", "unsigned int")], result="Corvantis::InterfacePtr",
                 const=True, **kw),
        Function("Clear", **kw),
        Function("Add", [Param("iface", "Corvantis::InterfacePtr const", doc_type="InterfacePtr")],
                 **kw),
        Function("Remove", [Param("iface", "Corvantis::InterfacePtr", doc_type="InterfacePtr")],
                 **kw),
        Function("Append", [Param("list", "Corvantis::InterfaceList const *", doc_type="InterfaceList")],
                 **kw),
    ]
    if concrete:
        ms.insert(2, Function("GetByInterfaceID", [Param("interfaceID", "std::string")],
                              result="Corvantis::InterfacePtr", const=True))
    else:
        ms += [Function("operator[]", [Param("i", "size_t")], result="Corvantis::InterfacePtr", const=True,
                        custom="_wrap_IInterfaceList___getitem__", flags=1),
               Function("GetSize", pyname="__len__", result="unsigned int", const=True)]
    return ms


def delete(pyname):
    # these objects belong to the SDK: deleting through a borrowed pointer does nothing
    return Function(f"delete_{pyname}", custom=f"_wrap_delete_{pyname}", flags=8,
                    prototype=f"delete_{pyname}(self)")


CLASSES = [
    Class("Corvantis::ISystem", "ISystem", methods=system_methods(), abstract=True, dtor=False,
          members=[Member("TLSystem", "Corvantis::TransportLayerSystem", readonly=True)]),
    Class("Corvantis::System", "System", bases=["Corvantis::ISystem"], dtor=False,
          methods=[Function("GetInstance", result="Corvantis::SystemPtr", static=True,
                            doc="The system of the process (the same object on every call).")]
          + system_methods(),
          members=[Member("TLSystem", "Corvantis::TransportLayerSystem", readonly=True)]),
    Class("Corvantis::IInterface", "IInterface", abstract=True, dtor=False,
          methods=interface_methods() + [Function("IsValid", result="bool", const=True)],
          members=[Member("TLInterface", "Corvantis::TransportLayerInterface", readonly=True)]),
    Class("Corvantis::IInterfaceList", "IInterfaceList", abstract=True,
          methods=interface_list_methods(False, False)),
    Class("Corvantis::InterfaceList", "InterfaceList", bases=["Corvantis::IInterfaceList"], director=True,
          ctors=[[Param("_self", "PyObject *")],
                 [Param("_self", "PyObject *"), Param("iface", "Corvantis::InterfaceList const &")]],
          methods=interface_list_methods(True, True)),
]

FUNCTIONS = [delete("System"), delete("ISystem"), delete("IInterface")]
