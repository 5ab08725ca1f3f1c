"""Directors: Python subclasses of the handler classes and of NodeCallback, called from
native code. Construction, the errors of failing overrides, up-calls to the SDK
implementation, protected methods, disown and reference counts."""
import gc
import re
import sys
import weakref

import pytest

import _PyCorv
import PyCorv

CAM = PyCorv.CameraPtr
IFACE = PyCorv.InterfacePtr

# (handler class, interface wrapper that calls the method virtually, method, argument)
CALLS = [
    ("DeviceArrivalEventHandler", "IDeviceArrivalEventHandler_OnDeviceArrival", "OnDeviceArrival", CAM),
    ("DeviceRemovalEventHandler", "IDeviceRemovalEventHandler_OnDeviceRemoval", "OnDeviceRemoval", CAM),
    ("InterfaceEventHandler", "IInterfaceEventHandler_OnDeviceArrival", "OnDeviceArrival", CAM),
    ("InterfaceEventHandler", "IInterfaceEventHandler_OnDeviceRemoval", "OnDeviceRemoval", CAM),
    ("InterfaceArrivalEventHandler", "IInterfaceArrivalEventHandler_OnInterfaceArrival", "OnInterfaceArrival",
     IFACE),
    ("InterfaceRemovalEventHandler", "IInterfaceRemovalEventHandler_OnInterfaceRemoval", "OnInterfaceRemoval",
     IFACE),
    ("SystemEventHandler", "ISystemEventHandler_OnInterfaceArrival", "OnInterfaceArrival", IFACE),
    ("SystemEventHandler", "ISystemEventHandler_OnInterfaceRemoval", "OnInterfaceRemoval", IFACE),
    ("DeviceEventHandler", "IDeviceEventHandler_OnDeviceEvent", "OnDeviceEvent", lambda: PyCorv.gcstring("x")),
    ("LoggingEventHandler", "ILoggingEventHandler_OnLogEvent", "OnLogEvent", PyCorv.LoggingEventDataPtr),
]
ABSTRACT = sorted({c for c, *_ in CALLS} | {"ImageEventHandler", "ImageListEventHandler", "NodeCallback"})


def subclass(base, **methods):
    return type("Py" + base, (getattr(PyCorv, base),), methods)


@pytest.mark.parametrize("cls", ABSTRACT)
def test_abstract_classes_refuse_plain_objects(cls):
    with pytest.raises(RuntimeError, match="^accessing abstract class or protected constructor$"):
        getattr(_PyCorv, "new_" + cls)(None)
    with pytest.raises(RuntimeError, match="^accessing abstract class or protected constructor$"):
        getattr(PyCorv, cls)()  # the proxy passes None for the class itself
    h = subclass(cls)()
    assert h.thisown and isinstance(h, getattr(PyCorv, cls))


@pytest.mark.parametrize("cls, call, method, arg", CALLS)
def test_failing_override_becomes_director_method_error(cls, call, method, arg):
    received = []

    def raising(self, value):
        received.append(value)
        raise ValueError("x")

    h = subclass(cls, **{method: raising})()
    a = arg()
    with pytest.raises(RuntimeError) as ei:
        getattr(_PyCorv, call)(h, a)
    assert str(ei.value) == f"SWIG director method error. In method '{method}': ValueError: x"
    assert ei.value.__cause__ is None and ei.value.__context__ is None
    # the argument reached Python as a new object of its class, owned by Python
    (value,) = received
    assert type(value) is type(a) and value is not a and value.thisown
    received.clear()


@pytest.mark.parametrize("cls, call, method, arg", CALLS)
def test_missing_override_reaches_the_pure_virtual_base(cls, call, method, arg):
    h = subclass(cls)()
    with pytest.raises(RuntimeError) as ei:
        getattr(_PyCorv, call)(h, arg())
    assert str(ei.value) == (f"SWIG director method error. In method '{method}': RuntimeError: "
                             f"SWIG director pure virtual method called Corvantis::{cls}::{method}")
    # called from the instance itself: the pure virtual error directly
    with pytest.raises(RuntimeError, match=f"^SWIG director pure virtual method called Corvantis::{cls}::{method}$"):
        getattr(h, method)(arg())


@pytest.mark.parametrize("cls, call, method, arg", CALLS)
def test_override_runs_and_its_result_is_ignored(cls, call, method, arg):
    seen = []
    h = subclass(cls, **{method: lambda self, v: seen.append(self) or "ignored"})()
    assert getattr(_PyCorv, call)(h, arg()) is None
    assert seen == [h]


def test_null_event_argument_is_refused_before_any_call():
    h = subclass("DeviceArrivalEventHandler", OnDeviceArrival=lambda self, c: pytest.fail("called"))()
    msg = ("invalid null reference in method 'IDeviceArrivalEventHandler_OnDeviceArrival', "
           "argument 2 of type 'Corvantis::CameraPtr'")
    with pytest.raises(ValueError, match=f"^{msg}$"):
        _PyCorv.IDeviceArrivalEventHandler_OnDeviceArrival(h, None)
    # a device event name must be a wrapped gcstring, not a str
    d = subclass("DeviceEventHandler", OnDeviceEvent=lambda self, n: pytest.fail("called"))()
    with pytest.raises(TypeError, match="argument 2 of type 'Corvantis::GenICam::gcstring'"):
        _PyCorv.IDeviceEventHandler_OnDeviceEvent(d, "name")


class Counting(PyCorv.DeviceEventHandler):
    """Extends the SDK's GetDeviceEventId by calling the base from the override."""

    def OnDeviceEvent(self, name):
        pass

    def GetDeviceEventId(self):
        return PyCorv.DeviceEventHandler.GetDeviceEventId(self) + 1


def test_upcall_runs_the_sdk_implementation_without_recursion():
    h = Counting()
    # native caller -> director -> Python override -> base wrapper -> SDK, once
    assert _PyCorv.IDeviceEventHandler_GetDeviceEventId(h) == 1
    assert h.GetDeviceEventId() == 1
    name = _PyCorv.IDeviceEventHandler_GetDeviceEventName(h)  # not overridden: the SDK's
    assert isinstance(name, PyCorv.gcstring) and name.thisown and name.c_str() == ""


@pytest.mark.parametrize("method, value, error, type_text", [
    ("GetDeviceEventId", "3", TypeError, "uint64_t"),
    ("GetDeviceEventId", -1, OverflowError, "uint64_t"),
    ("GetDeviceEventId", 2 ** 64, OverflowError, "uint64_t"),
    ("GetDeviceEventId", None, TypeError, "uint64_t"),
    ("GetDeviceEventName", "text", TypeError, "Corvantis::GenICam::gcstring"),
    ("GetDeviceEventName", None, TypeError, "Corvantis::GenICam::gcstring"),
    ("GetDeviceEventName", PyCorv.CameraPtr, TypeError, "Corvantis::GenICam::gcstring"),
])
def test_result_of_wrong_type_is_a_type_mismatch(method, value, error, type_text):
    if isinstance(value, type):
        value = value()  # an object of another wrapped class
    h = subclass("DeviceEventHandler", OnDeviceEvent=lambda s, n: None, **{method: lambda self: value})()
    with pytest.raises(error) as ei:
        getattr(_PyCorv, "IDeviceEventHandler_" + method)(h)
    assert str(ei.value) == f"SWIG director type mismatch in output value of type '{type_text}'"


def test_results_convert():
    h = subclass("DeviceEventHandler", OnDeviceEvent=lambda s, n: None, GetDeviceEventId=lambda s: 2 ** 64 - 1,
                 GetDeviceEventName=lambda s: PyCorv.gcstring("exposure"))()
    assert _PyCorv.IDeviceEventHandler_GetDeviceEventId(h) == 2 ** 64 - 1
    name = _PyCorv.IDeviceEventHandler_GetDeviceEventName(h)
    assert name.c_str() == "exposure" and name.thisown


@pytest.mark.parametrize("cls, method, arg", [
    ("ImageEventHandler", "OnImageEvent", PyCorv.ImagePtr),
    ("ImageListEventHandler", "OnImageListEvent", lambda: _PyCorv.new_ImageList(None)),
])
def test_protected_methods_only_inside_their_director_call(cls, method, arg):
    h = subclass(cls)()
    with pytest.raises(RuntimeError, match=f"^accessing protected member {method}$"):
        getattr(_PyCorv, f"{cls}_{method}")(h, arg())
    with pytest.raises(RuntimeError, match=f"^accessing protected member {method}$"):
        getattr(h, method)(arg())


def test_disown_takes_one_reference_once():
    h = subclass("DeviceArrivalEventHandler")()
    before = sys.getrefcount(h)
    _PyCorv.disown_DeviceArrivalEventHandler(h)
    _PyCorv.disown_DeviceArrivalEventHandler(h)
    assert sys.getrefcount(h) == before + 1
    # the proxy's own disown also gives up ownership of the native object
    n = subclass("NodeCallback")()
    proxy = n.__disown__()
    assert not n.thisown and proxy.thisown is False


def test_owned_director_dies_with_its_instance():
    h = subclass("LoggingEventHandler", OnLogEvent=lambda s, e: None)()
    ref = weakref.ref(h)
    del h
    gc.collect()
    assert ref() is None


@pytest.mark.parametrize("cls, text", [("ImageEventHandler", "Corvantis::ImageEventHandler *"),
                                       ("NodeCallback", "NodeCallback *")])
def test_disown_argument_errors(cls, text):
    with pytest.raises(TypeError, match=re.escape(f"in method 'disown_{cls}', argument 1 of type '{text}'")):
        getattr(_PyCorv, "disown_" + cls)(PyCorv.PNGOption())
    assert getattr(_PyCorv, "disown_" + cls)(None) is None


def test_handlers_convert_to_their_bases():
    h = subclass("SystemEventHandler")()
    assert _PyCorv.EventHandler_GetEventType(h) == PyCorv.CORVANTIS_EVENT_INTERFACE_ARRIVAL_REMOVAL
    h.SetEventType(PyCorv.CORVANTIS_EVENT_UNKNOWN)
    assert h.GetEventType() == PyCorv.CORVANTIS_EVENT_UNKNOWN
    payload = h.GetEventPayloadData()
    assert payload.dtype.name == "uint8" and payload.shape == (0,) and h.GetEventPayloadDataSize() == 0
    with pytest.raises(TypeError, match="^in method 'EventHandler_SetEventType', argument 2 of type "
                                        "'Corvantis::EventType'$"):
        h.SetEventType("x")
