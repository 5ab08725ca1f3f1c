"""Event handlers receiving real events of the emulated cameras on the SDK's threads:
images, image lists, device events; handlers that fail, unregister themselves, are slow
or call the SDK; registration functions and their errors."""
import gc
import threading
import time
import weakref

import numpy as np
import pytest

import _PyCorv
import PyCorv
from event_helpers import E, LogRecorder, Recorder, logging_to, opened_camera

MAIN = threading.get_ident()


class Images(PyCorv.ImageEventHandler):
    """Records (frame id, pixel sum) of every image and releases it."""

    def __init__(self, keep=False):
        super().__init__()
        self.rec = Recorder()
        self.keep = keep
        self.kept = []

    def OnImageEvent(self, image):
        self.rec.add(image.GetFrameID())
        if self.keep:
            self.kept.append(image)
        else:
            image.Release()


@pytest.fixture
def cam():
    with opened_camera() as c:
        yield c


def test_image_events_in_frame_order_on_an_sdk_thread(cam):
    h = Images()
    cam.RegisterEventHandler(h)
    try:
        cam.BeginAcquisition()
        assert h.rec.wait(20)
        with pytest.raises(E) as ei:
            cam.GetNextImage(100)  # the stream's images go to the handler
        assert ei.value.errorcode == PyCorv.CORVANTIS_ERR_RESOURCE_IN_USE
        cam.EndAcquisition()
    finally:
        cam.UnregisterEventHandler(h)
    ids = list(h.rec.items)
    assert ids == sorted(ids) and len(set(ids)) == len(ids)
    assert ids[:5] == [0, 1, 2, 3, 4]
    assert MAIN not in h.rec.threads and len(h.rec.threads) == 1
    # without the handler GetNextImage works again
    cam.BeginAcquisition()
    img = cam.GetNextImage(1000)
    img.Release()
    cam.EndAcquisition()


def test_kept_images_stay_in_use_until_released(cam):
    h = Images(keep=True)
    cam.TLStream.StreamBufferCountManual.SetValue(8)
    cam.RegisterEventHandler(h, 0)
    cam.BeginAcquisition()
    assert h.rec.wait(3)
    cam.EndAcquisition()
    cam.UnregisterEventHandler(h)
    n = len(h.kept)
    assert cam.GetNumImagesInUse() == n
    arrays = [i.GetNDArray() for i in h.kept]
    assert all(a.shape == (48, 64) for a in arrays)
    for i in h.kept:
        i.Release()
    assert cam.GetNumImagesInUse() == 0


def test_register_overloads_and_errors(cam):
    h = Images()
    d = Devices()
    bad = ("Wrong number or type of arguments for overloaded function 'CameraBase_RegisterEventHandler'.\n"
           "  Possible C/C++ prototypes are:\n"
           "    Corvantis::CameraBase::RegisterEventHandler(Corvantis::EventHandler &)\n"
           "    Corvantis::CameraBase::RegisterEventHandler(Corvantis::DeviceEventHandler &,"
           "Corvantis::GenICam::gcstring const &)\n"
           "    Corvantis::CameraBase::RegisterEventHandler(Corvantis::ImageEventHandler &,uint64_t)\n")
    base = cam.get()
    with pytest.raises(TypeError) as ei:
        _PyCorv.CameraBase_RegisterEventHandler(base, h, "EventExposureEnd")
    assert str(ei.value) == bad
    with pytest.raises(TypeError, match="overloaded function 'CameraBase_RegisterEventHandler'"):
        _PyCorv.CameraBase_RegisterEventHandler(base, None)  # None matches no form
    with pytest.raises(ValueError, match="^invalid null reference in method 'CameraBase_UnregisterEventHandler', "
                                         "argument 2 of type 'Corvantis::EventHandler &'$"):
        _PyCorv.CameraBase_UnregisterEventHandler(base, None)
    with pytest.raises(E):
        cam.RegisterEventHandler(h, 5)  # no such stream
    _PyCorv.CameraBase_RegisterEventHandler(base, h, 0)
    with pytest.raises(E):
        cam.RegisterEventHandler(h)  # twice
    _PyCorv.CameraBase_RegisterEventHandler(base, d, "EventExposureEnd")
    with pytest.raises(E):
        cam.DeInit()  # refused while handlers are registered
    cam.UnregisterEventHandler(d)
    cam.UnregisterEventHandler(h)
    with pytest.raises(E):
        cam.UnregisterEventHandler(h)
    system = PyCorv.System.GetInstance()
    with pytest.raises(TypeError, match="overloaded function 'System_RegisterEventHandler'"):
        _PyCorv.System_RegisterEventHandler(system.get(), PyCorv.DeviceArrivalEventHandler.__new__(Arrivals), 1)


def test_failing_handler_is_logged_and_events_continue(cam):
    class Failing(PyCorv.ImageEventHandler):
        rec = Recorder()

        def OnImageEvent(self, image):
            self.rec.add(threading.get_ident())
            raise ValueError("boom")

    h, log = Failing(), LogRecorder()
    with logging_to(log, PyCorv.CORVANTIS_LOG_LEVEL_ERROR):
        cam.RegisterEventHandler(h)
        cam.BeginAcquisition()
        assert h.rec.wait(5)
        cam.EndAcquisition()
        cam.UnregisterEventHandler(h)
    errors = [m for m in log.messages() if "OnImageEvent" in m]
    assert errors and "SWIG director method error. In method 'OnImageEvent': ValueError: boom" in errors[0]
    assert MAIN not in h.rec.threads


def test_handler_unregisters_itself_and_is_then_collected(cam):
    calls = []

    class Once(PyCorv.ImageEventHandler):
        def OnImageEvent(self, image):
            calls.append(image.GetFrameID())
            image.Release()
            cam.UnregisterEventHandler(self)  # from inside its own call: no deadlock

    h = Once()
    ref = weakref.ref(h)
    cam.RegisterEventHandler(h)
    del h  # only the registration holds it now
    gc.collect()
    cam.BeginAcquisition()
    deadline = time.monotonic() + 5
    while not calls and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(0.1)
    cam.EndAcquisition()
    gc.collect()
    assert calls == [0] and ref() is None


def test_handler_calls_the_sdk_from_inside(cam):
    seen = Recorder()

    class Busy(PyCorv.ImageEventHandler):
        def OnImageEvent(self, image):
            a = image.GetNDArray()
            seen.add((cam.ExposureTime.GetValue(), cam.IsStreaming(), int(a.sum()) >= 0))
            image.Release()
            if len(seen.items) == 3:
                cam.EndAcquisition()  # from the event thread itself

    h = Busy()
    cam.RegisterEventHandler(h)
    cam.BeginAcquisition()
    assert seen.wait(3)
    deadline = time.monotonic() + 5
    while cam.IsStreaming() and time.monotonic() < deadline:
        time.sleep(0.01)
    assert not cam.IsStreaming()
    cam.UnregisterEventHandler(h)
    assert all(x[1] for x in seen.items[:3])


@pytest.mark.parametrize("mode", ["OldestFirst", "NewestOnly"])
def test_slow_handler_frames_queue_or_drop(cam, mode):
    class Slow(Images):
        def OnImageEvent(self, image):
            time.sleep(0.05)
            super().OnImageEvent(image)

    cam.TLStream.StreamBufferHandlingMode.SetValue(getattr(PyCorv, "StreamBufferHandlingMode_" + mode))
    cam.TLStream.StreamBufferCountManual.SetValue(3)
    cam.AcquisitionFrameRateEnable.SetValue(True)
    cam.AcquisitionFrameRate.SetValue(100.0)
    h = Slow()
    cam.RegisterEventHandler(h)
    cam.BeginAcquisition()
    time.sleep(0.6)
    t0 = time.monotonic()
    cam.EndAcquisition()  # waits for the delivery in progress only
    assert time.monotonic() - t0 < 2
    cam.UnregisterEventHandler(h)
    ids = list(h.rec.items)
    assert ids == sorted(ids) and 3 <= len(ids) < 20
    skipped = ids[-1] + 1 - len(ids)
    assert skipped > 0  # frames the handler did not keep up with were lost or dropped


def test_unregister_waits_for_a_delivery_on_another_thread(cam):
    state = {}
    started = threading.Event()

    class Slow(PyCorv.ImageEventHandler):
        def OnImageEvent(self, image):
            image.Release()
            if not started.is_set():
                started.set()
                time.sleep(0.3)
                state["done"] = True

    h = Slow()
    cam.RegisterEventHandler(h)
    cam.BeginAcquisition()
    assert started.wait(5)
    cam.UnregisterEventHandler(h)
    assert state.get("done")  # returned only after the call ended
    cam.EndAcquisition()


class ImageLists(PyCorv.ImageListEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnImageListEvent(self, images):
        self.rec.add([images.GetByIndex(i).GetFrameID() for i in range(images.GetSize())])
        images.Release()


def test_image_list_events(cam):
    h = ImageLists()
    cam.RegisterEventHandler(h)
    with pytest.raises(E):
        cam.RegisterEventHandler(Images())  # the streams already go to the list handler
    cam.BeginAcquisition()
    assert h.rec.wait(3)
    cam.EndAcquisition()
    cam.UnregisterEventHandler(h)
    lists = list(h.rec.items)
    assert all(len(ids) == cam.GetNumDataStreams() for ids in lists)
    assert [ids[0] for ids in lists] == sorted(ids[0] for ids in lists)
    assert MAIN not in h.rec.threads


class Devices(PyCorv.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnDeviceEvent(self, name):
        payload = self.GetEventPayloadData()
        self.rec.add((name.c_str(), self.GetDeviceEventId(), self.GetDeviceEventName().c_str(),
                      bytes(payload), self.node_frame()))

    def node_frame(self):
        return self.cam.EventExposureEndFrameID.GetValue()


def enable_event(cam, entry):
    cam.EventSelector.SetValue(entry)
    cam.EventNotification.SetValue(PyCorv.EventNotification_On)


def test_device_events_by_name_and_for_all(cam):
    named, every, errors = Devices(), Devices(), Devices()
    for d in (named, every, errors):
        d.cam = cam
    enable_event(cam, PyCorv.EventSelector_ExposureEnd)
    cam.RegisterEventHandler(named, "EventExposureEnd")
    cam.RegisterEventHandler(every)
    cam.RegisterEventHandler(errors, "EventError")
    cam.BeginAcquisition()
    try:
        for _ in range(3):
            cam.GetNextImage(1000).Release()
        assert named.rec.wait(3) and every.rec.wait(3)
    finally:
        cam.EndAcquisition()
        cam.EventNotification.SetValue(PyCorv.EventNotification_Off)
        for d in (named, every, errors):
            cam.UnregisterEventHandler(d)
    assert not errors.rec.items
    for name, eid, ename, payload, node_frame in named.rec.items[:3]:
        assert name == ename == "EventExposureEnd" and eid == 0x9001
        frame = int.from_bytes(payload, "little")
        assert len(payload) == 8 and node_frame >= frame  # the data node was written before delivery
    frames = [int.from_bytes(p, "little") for *_, p, _ in named.rec.items]
    assert frames == sorted(frames) and frames[:3] == [0, 1, 2]
    assert MAIN not in named.rec.threads


def test_no_device_events_with_notification_off(cam):
    d = Devices()
    d.cam = cam
    cam.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
    cam.EventNotification.SetValue(PyCorv.EventNotification_Off)
    cam.RegisterEventHandler(d)
    cam.BeginAcquisition()
    for _ in range(3):
        cam.GetNextImage(1000).Release()
    cam.EndAcquisition()
    cam.UnregisterEventHandler(d)
    assert not d.rec.items


def test_payload_outside_an_event():
    d = Devices()
    a = d.GetEventPayloadData()
    assert a.dtype == np.uint8 and a.shape == (0,) and a.flags.writeable and a.flags.owndata


class Arrivals(PyCorv.DeviceArrivalEventHandler):
    def OnDeviceArrival(self, camera):
        pass


@pytest.mark.parametrize("form", ["ISystem", "_SWIG_SysPtr"])
def test_system_registration_forms(form):
    system = PyCorv.System.GetInstance()
    h = Arrivals()
    target = system if form == "_SWIG_SysPtr" else system.get()
    getattr(_PyCorv, form + "_RegisterEventHandler")(target, h)
    with pytest.raises(E):
        getattr(_PyCorv, form + "_RegisterEventHandler")(target, h, False)  # registered already
    getattr(_PyCorv, form + "_UnregisterEventHandler")(target, h)
    getattr(_PyCorv, form + "_RegisterEventHandler")(target, h, True)
    getattr(_PyCorv, form + "_UnregisterEventHandler")(target, h)


# ------------------------------------------------------------------ arrival and removal
def emulator():
    """The emulator's plug functions, exported by the loaded libCorvantis.so.4."""
    import ctypes

    lib = ctypes.CDLL("libCorvantis.so.4")
    for name in ("corv_emu_unplug_camera", "corv_emu_plug_camera", "corv_emu_unplug_interface",
                 "corv_emu_plug_interface"):
        getattr(lib, name).argtypes = [ctypes.c_char_p]
    return lib


class Plugs(PyCorv.InterfaceEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnDeviceArrival(self, camera):
        self.rec.add(("arrival", camera.GetDeviceID()))

    def OnDeviceRemoval(self, camera):
        self.rec.add(("removal", camera.GetDeviceID()))


class Interfaces(PyCorv.SystemEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnInterfaceArrival(self, iface):
        self.rec.add(("arrival", iface.GetTLNodeMap().GetNode("InterfaceID") is not None))

    def OnInterfaceRemoval(self, iface):
        self.rec.add(("removal", iface.IsValid()))


def test_camera_unplugged_and_plugged_in_again(cam):
    lib = emulator()
    system = PyCorv.System.GetInstance()
    serial = cam.TLDevice.DeviceSerialNumber.GetValue()
    ifaces = system.GetInterfaces()
    iface = ifaces.GetByIndex(0)
    on_iface, on_system = Plugs(), Plugs()
    iface.RegisterEventHandler(on_iface)
    system.RegisterEventHandler(on_system)
    try:
        device = cam.GetDeviceID()
        n = system.GetCameras().GetSize()
        cam.BeginAcquisition()
        assert lib.corv_emu_unplug_camera(serial.encode()) == 0
        assert lib.corv_emu_unplug_camera(serial.encode()) == 2
        assert on_iface.rec.wait(1) and on_system.rec.wait(1)
        assert on_iface.rec.items == [("removal", device)] == on_system.rec.items
        assert MAIN not in on_iface.rec.threads
        # the removed camera: out of the lists, its operations fail with an SDK error
        assert system.GetCameras().GetSize() == n - 1
        assert not cam.IsStreaming()
        for op in (cam.Init, lambda: cam.GetNextImage(10), cam.BeginAcquisition):
            with pytest.raises(E):
                op()
        assert lib.corv_emu_plug_camera(serial.encode()) == 0
        assert on_iface.rec.wait(2) and on_iface.rec.items[1] == ("arrival", device)
        cam.Init()
        assert system.GetCameras().GetSize() == n
        assert lib.corv_emu_unplug_camera(b"no such serial") == 1
    finally:
        iface.UnregisterEventHandler(on_iface)
        system.UnregisterEventHandler(on_system)
        lib.corv_emu_plug_camera(serial.encode())
        cam.Init()


def test_interface_removal_and_arrival():
    lib = emulator()
    system = PyCorv.System.GetInstance()
    ifaces = system.GetInterfaces()
    iface_id = ifaces.GetByIndex(0).TLInterface.InterfaceID.GetValue()
    ifaces.Clear()
    h, cams = Interfaces(), Plugs()
    system.RegisterEventHandler(h)
    system.RegisterEventHandler(cams)
    try:
        assert lib.corv_emu_unplug_interface(iface_id.encode()) == 0
        assert h.rec.wait(1) and cams.rec.wait(1)
        assert lib.corv_emu_plug_interface(iface_id.encode()) == 0
        assert h.rec.wait(2)
        assert [k for k, _ in h.rec.items] == ["removal", "arrival"]
        assert cams.rec.wait(2 * len(set(d for _, d in cams.rec.items)))
    finally:
        system.UnregisterEventHandler(h)
        system.UnregisterEventHandler(cams)
        lib.corv_emu_plug_interface(iface_id.encode())
