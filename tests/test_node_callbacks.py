"""Node callbacks: NodeCallback subclasses registered on nodes, notified on the changing
thread (directly or through a node they depend on), deregistered last-in first-out."""
import gc
import threading
import weakref

import pytest

import _PyCorv
import PyCorv
from event_helpers import E, Recorder, opened_camera
from genapi_maps import load_map


class Names(PyCorv.NodeCallback):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def CallbackFunction(self, node):
        self.rec.add(node.GetName())


@pytest.fixture
def nm():
    return load_map()


def node(nm, name):
    return nm.GetNode(name)


def test_callback_on_write_and_through_a_dependent_node(nm):
    f = Names()
    _PyCorv.RegisterNodeCallback(node(nm, "Enabled"), f)
    try:
        PyCorv.CBooleanPtr(node(nm, "Enabled")).SetValue(True)
        assert f.rec.items == ["Enabled"]
        # Enabled takes its value from EnabledValue: writing that notifies Enabled too
        PyCorv.CIntegerPtr(node(nm, "EnabledValue")).SetValue(0)
        assert f.rec.items == ["Enabled", "Enabled"]
        assert f.rec.threads == {threading.get_ident()}  # the changing thread
    finally:
        _PyCorv.DeregisterNodeCallback(f)


def test_deregistration_is_last_in_first_out(nm):
    f = Names()
    _PyCorv.RegisterNodeCallback(node(nm, "Width"), f)
    _PyCorv.RegisterNodeCallback(node(nm, "Gain"), f)
    _PyCorv.DeregisterNodeCallback(f)  # removes the Gain registration
    PyCorv.CFloatPtr(node(nm, "Gain")).SetValue(2.0)
    PyCorv.CIntegerPtr(node(nm, "Width")).SetValue(64)
    assert f.rec.items == ["Width"]
    _PyCorv.DeregisterNodeCallback(f)
    with pytest.raises(E) as ei:
        _PyCorv.DeregisterNodeCallback(f)
    assert ei.value.errorcode == PyCorv.CORVANTIS_ERR_NOT_INITIALIZED == -1002
    assert E.message == "Callback function already deregistered."
    PyCorv.CIntegerPtr(node(nm, "Width")).SetValue(80)
    assert f.rec.items == ["Width"]


def test_failing_callback_raises_on_the_changing_thread(nm):
    class Failing(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            raise KeyError("cb")

    f = Failing()
    width = PyCorv.CIntegerPtr(node(nm, "Width"))
    _PyCorv.RegisterNodeCallback(node(nm, "Width"), f)
    try:
        with pytest.raises(RuntimeError) as ei:
            width.SetValue(96)
        assert str(ei.value) == "SWIG director method error. In method 'CallbackFunction': KeyError: 'cb'"
        assert width.GetValue() == 96  # the write itself happened
    finally:
        _PyCorv.DeregisterNodeCallback(f)


def test_notification_collected_before_deregistration_is_dropped(nm):
    """A change notifies the callbacks registered when it happened, one after another; one
    deregistered meanwhile is skipped (its program may have dropped it already)."""
    entered, release = threading.Event(), threading.Event()

    class Blocking(PyCorv.NodeCallback):
        def CallbackFunction(self, n):
            entered.set()
            release.wait(10)

    first, late = Blocking(), Names()
    _PyCorv.RegisterNodeCallback(node(nm, "Gain"), first)
    _PyCorv.RegisterNodeCallback(node(nm, "Gain"), late)
    writer = threading.Thread(target=lambda: PyCorv.CFloatPtr(node(nm, "Gain")).SetValue(3.0))
    writer.start()
    try:
        assert entered.wait(10)  # the writer is in the first callback; late comes next
        _PyCorv.DeregisterNodeCallback(late)
    finally:
        release.set()
        writer.join(10)
        _PyCorv.DeregisterNodeCallback(first)
    assert not writer.is_alive()
    assert late.rec.items == []


def test_missing_override(nm):
    f = type("Bare", (PyCorv.NodeCallback,), {})()
    _PyCorv.RegisterNodeCallback(node(nm, "Width"), f)
    try:
        with pytest.raises(RuntimeError) as ei:
            PyCorv.CIntegerPtr(node(nm, "Width")).SetValue(112)
        assert str(ei.value) == ("SWIG director method error. In method 'CallbackFunction': RuntimeError: "
                                 "SWIG director pure virtual method called NodeCallback::CallbackFunction")
        with pytest.raises(RuntimeError, match="^SWIG director pure virtual method called NodeCallback::"
                                               "CallbackFunction$"):
            f.CallbackFunction(node(nm, "Width"))
    finally:
        _PyCorv.DeregisterNodeCallback(f)


def test_registered_callback_is_kept_alive_and_borrows_the_node(nm):
    got = []

    class Keep(PyCorv.NodeCallback):
        def CallbackFunction(self, n):
            got.append(n)

    f = Keep()
    ref = weakref.ref(f)
    _PyCorv.RegisterNodeCallback(node(nm, "Width"), f)
    del f
    gc.collect()
    assert ref() is not None
    with pytest.raises(RuntimeError, match="still registered"):
        _PyCorv.delete_NodeCallback(ref())
    PyCorv.CIntegerPtr(node(nm, "Width")).SetValue(128)
    assert len(got) == 1 and not got[0].this.own()
    del got[:]  # dropping the node object frees nothing
    assert PyCorv.CIntegerPtr(node(nm, "Width")).GetValue() == 128
    _PyCorv.DeregisterNodeCallback(ref())
    gc.collect()
    assert ref() is None


def test_argument_errors(nm):
    f = Names()
    with pytest.raises(E):
        _PyCorv.RegisterNodeCallback(None, f)  # a null node is refused, never used
    with pytest.raises(ValueError, match="^invalid null reference in method 'RegisterNodeCallback', argument 2 "
                                         "of type 'NodeCallback &'$"):
        _PyCorv.RegisterNodeCallback(node(nm, "Width"), None)
    with pytest.raises(TypeError, match="^in method 'RegisterNodeCallback', argument 2 of type 'NodeCallback &'$"):
        _PyCorv.RegisterNodeCallback(node(nm, "Width"), PyCorv.PNGOption())
    with pytest.raises(TypeError, match="^in method 'RegisterNodeCallback', argument 1 of type "
                                        "'Corvantis::GenApi::INode \\*'$"):
        _PyCorv.RegisterNodeCallback(f, f)
    with pytest.raises(ValueError, match="^invalid null reference in method 'DeregisterNodeCallback', argument 1 "
                                         "of type 'NodeCallback &'$"):
        _PyCorv.DeregisterNodeCallback(None)


def test_device_event_nodes_notify_on_the_event_thread():
    f = Names()
    with opened_camera() as cam:
        cam.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
        cam.EventNotification.SetValue(PyCorv.EventNotification_On)

        class Dev(PyCorv.DeviceEventHandler):
            def OnDeviceEvent(self, name):
                pass

        d = Dev()
        _PyCorv.RegisterNodeCallback(cam.GetNodeMap().GetNode("EventExposureEndFrameID"), f)
        cam.RegisterEventHandler(d, "EventExposureEnd")
        try:
            cam.BeginAcquisition()
            for _ in range(2):
                cam.GetNextImage(1000).Release()
            assert f.rec.wait(2)
            cam.EndAcquisition()
        finally:
            cam.UnregisterEventHandler(d)
            _PyCorv.DeregisterNodeCallback(f)
    assert set(f.rec.items) == {"EventExposureEndFrameID"}
    assert threading.get_ident() not in f.rec.threads
