"""Leaks: each family of calls runs in a loop after a warm-up; Python's traced memory, the
native heap in use and the process's RSS must stay flat, and the reference counts of the
long-lived objects the loop touches must not move. PYCORV_LEAK_ITERATIONS scales the loops."""
import ctypes
import gc
import os
import sys
import tracemalloc

import numpy as np
import pytest

import _PyCorv
import PyCorv
from event_helpers import E, Recorder, opened_camera

SCALE = float(os.environ.get("PYCORV_LEAK_ITERATIONS", "1"))
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")
PF = PyCorv

# Bounds on growth over the measured loop. A leak of one small Python object per iteration
# shows in the traced memory, one native allocation of ~100 bytes in the heap.
TRACED_BOUND = 48 * 1024
HEAP_BOUND = 160 * 1024
RSS_BOUND = 6 * 1024 * 1024


def _mallinfo():
    try:
        libc = ctypes.CDLL(None)
        fn = libc.mallinfo2
    except (OSError, AttributeError):
        return None

    class Info(ctypes.Structure):
        _fields_ = [(n, ctypes.c_size_t) for n in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                     "uordblks", "fordblks", "keepcost")]

    fn.restype = Info
    return fn


MALLINFO = None if UNDER_ASAN else _mallinfo()  # the sanitizer's allocator does not fill it


def heap_in_use():
    if MALLINFO is None:
        return 0
    info = MALLINFO()
    return info.uordblks + info.hblkhd


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def growth(body, n):
    """Runs body(n // 4) as warm-up, then body(n); returns (traced, heap, rss) growth."""
    n = max(8, int(n * SCALE))
    body(max(4, n // 4))
    gc.collect()
    tracemalloc.start()
    try:
        t0, h0, r0 = tracemalloc.get_traced_memory()[0], heap_in_use(), rss()
        body(n)
        gc.collect()
        t1, h1, r1 = tracemalloc.get_traced_memory()[0], heap_in_use(), rss()
    finally:
        tracemalloc.stop()
    return t1 - t0, h1 - h0, r1 - r0


def assert_flat(body, n, keep=()):
    gc.collect()
    refs = [sys.getrefcount(o) for o in keep]
    traced, heap, resident = growth(body, n)
    gc.collect()
    assert [sys.getrefcount(o) for o in keep] == refs, "reference counts of long-lived objects moved"
    assert traced < TRACED_BOUND, f"traced memory grew by {traced} bytes over the loop"
    assert heap < HEAP_BOUND, f"native heap grew by {heap} bytes over the loop"
    # the sanitizer's quarantine holds freed memory back: RSS says nothing there
    assert UNDER_ASAN or resident < RSS_BOUND, f"RSS grew by {resident} bytes over the loop"


def mono(w=32, h=24, seed=0):
    data = ((np.arange(w * h) + seed) % 251).astype(np.uint8)
    return PyCorv.Image.Create(w, h, 0, 0, PF.PixelFormat_Mono8, data)


@pytest.fixture(scope="module")
def system():
    return PyCorv.System.GetInstance()


# ------------------------------------------------------------------ families without a camera

def pointer_objects(n):
    for i in range(n):
        o = PyCorv.MJPGOption()
        o.quality = i % 100
        this = o.this
        repr(this), int(this), this == this, this.own()
        raw = _PyCorv.new_PNGOption()
        _PyCorv.delete_PNGOption(raw)
        _PyCorv.delete_PNGOption(raw)  # a second delete frees nothing
        bare = _PyCorv.new_AVIOption()
        bare.disown()
        bare.acquire()
        del o, this, raw, bare


def records(n, system):
    for i in range(n):
        v = system.GetLibraryVersion()
        v.major, v.minor, v.build
        s = PyCorv.CCMSettings()
        s.ColorTemperature, s.CustomCCMCode
        h = PyCorv.H264Option()
        h.bitrate = 1000 + i
        h.frameRate = 30.0
        PyCorv.Version_t(), PyCorv.Stereo3DPoint(), PyCorv.InferenceBoundingBox()


def images_and_arrays(n, proc):
    for i in range(n):
        img = mono(seed=i)
        a = img.GetNDArray()
        a.sum()
        img.GetData()
        rgb = proc.Convert(img, PF.PixelFormat_RGB8)
        rgb.GetNDArray()
        copy = PyCorv.Image.Create(img)
        copy.GetWidth(), copy.GetPixelFormatName()
        del img, a, rgb, copy


def lists(n, system):
    for i in range(n):
        lst = PyCorv.ImageList()
        for k in range(3):
            lst.Add(mono(8, 4, k))
        lst.GetByIndex(1).GetNDArray()
        lst.RemoveByIndex(0)
        lst.Clear()
        cams = system.GetCameras()
        cams.GetSize()
        cams.GetByIndex(0)
        cams.Clear()
        ifaces = system.GetInterfaces()
        ifaces.GetByIndex(0).GetTLNodeMap().GetNodes()
        ifaces.Clear()
        del lst, cams, ifaces


def conversions(n, system):
    level = system.GetLoggingEventPriorityLevel()
    for i in range(n):
        for bad in ("x", None, 2 ** 70, -1.5, b"\xff", object()):
            try:
                system.SetLoggingEventPriorityLevel(bad)
            except (TypeError, OverflowError, ValueError, E):
                pass
        try:
            PyCorv.Image.Create(2, 2, 0, 0, 9999, np.zeros(4, np.uint8))
        except E as exc:
            exc.errorcode, exc.message
        PyCorv.EAccessModeClass.ToString(PyCorv.RW)
        for name in ("RW", "n\u00e4me-\U0001f600", "\udc80"):
            try:
                PyCorv.EAccessModeClass.FromString(name, None)
            except (E, UnicodeError, TypeError):
                pass
    system.SetLoggingEventPriorityLevel(level)


def video(n, tmp_path):
    frame = mono(32, 24)
    path = str(tmp_path / "leak.avi")
    for i in range(n):
        v = PyCorv.CorvVideo()
        v.Open(path, PyCorv.AVIOption())
        v.Append(frame)
        v.Append(frame)
        v.Close()
        v2 = PyCorv.CorvVideo()
        try:
            v2.Append(frame)  # refused: not open
        except E:
            pass
        del v, v2


@pytest.mark.parametrize("family,n", [
    ("pointer_objects", 4000),
    ("records", 3000),
    ("images_and_arrays", 1500),
    ("lists", 800),
    ("conversions", 1500),
    ("video", 150),
])
def test_family_stays_flat(family, n, system, tmp_path):
    proc = PyCorv.ImageProcessor()
    body = {
        "pointer_objects": pointer_objects,
        "records": lambda k: records(k, system),
        "images_and_arrays": lambda k: images_and_arrays(k, proc),
        "lists": lambda k: lists(k, system),
        "conversions": lambda k: conversions(k, system),
        "video": lambda k: video(k, tmp_path),
    }[family]
    assert_flat(body, n, keep=(system, proc))


# ------------------------------------------------------------------ camera families

class Frames(PyCorv.ImageEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnImageEvent(self, image):
        image.GetNDArray()
        self.rec.add(image.GetFrameID())
        if image.GetFrameID() % 2:
            image.Release()  # the others die with their proxy


class Logs(PyCorv.LoggingEventHandler):
    def __init__(self):
        super().__init__()
        self.count = 0

    def OnLogEvent(self, event):
        event.GetLogMessage(), event.GetCategoryName()
        self.count += 1


class Changes(PyCorv.NodeCallback):
    def __init__(self):
        super().__init__()
        self.count = 0

    def CallbackFunction(self, node):
        node.GetName()
        self.count += 1


def node_access(n, cam):
    nm = cam.GetNodeMap()
    for i in range(n):
        cam.Gain.SetValue(1.0 + (i % 5))
        cam.Gain.GetValue(), cam.Width.GetValue(), cam.Width.GetMax()
        cam.PixelFormat.GetCurrentEntry().GetSymbolic()
        [PyCorv.CEnumEntryPtr(e).GetSymbolic() for e in cam.PixelFormat.GetEntries()]
        g = PyCorv.CFloatPtr(nm.GetNode("Gain"))
        g.ToString(), g.GetAccessMode()
        cam.DeviceUserID.SetValue("user-%d" % (i % 3))
        cam.DeviceUserID.GetValue()
        nm.GetNode("NoSuchNode")
        cam.TLStream.StreamBufferCountManual.GetValue()
        del g


def camera_handles(n, system):
    for i in range(n):
        cams = system.GetCameras()
        cam = cams.GetByIndex(i % cams.GetSize())
        cam.GetUniqueID(), cam.IsInitialized(), cam.GetTLDeviceNodeMap().GetNode("DeviceID")
        cams.GetBySerial(cam.TLDevice.DeviceSerialNumber.GetValue())
        cams.Clear()
        del cam, cams


def acquisition(n, cam):
    cam.BeginAcquisition()
    try:
        for i in range(n):
            img = cam.GetNextImage(1000)
            img.GetNDArray()
            img.GetFrameID()
            if i % 2:
                img.Release()  # the others die with their proxy
            del img
    finally:
        cam.EndAcquisition()


def directors_and_events(n, cam, system):
    cam.TLStream.StreamBufferHandlingMode.SetValue(PF.StreamBufferHandlingMode_OldestFirst)
    for i in range(n):
        frames, logs, changes = Frames(), Logs(), Changes()
        cam.RegisterEventHandler(frames)
        system.RegisterLoggingEventHandler(logs)
        _PyCorv.RegisterNodeCallback(cam.GetNodeMap().GetNode("Gain"), changes)
        cam.Gain.SetValue(2.0 + (i % 3))
        cam.BeginAcquisition()
        assert frames.rec.wait(2, 10)
        cam.EndAcquisition()
        _PyCorv.DeregisterNodeCallback(changes)
        system.UnregisterLoggingEventHandler(logs)
        cam.UnregisterEventHandler(frames)
        assert changes.count >= 1
        del frames, logs, changes


@pytest.mark.parametrize("family,n", [
    ("node_access", 400),
    ("camera_handles", 400),
    ("acquisition", 600),
    ("directors_and_events", 60),
])
def test_camera_family_stays_flat(family, n, system):
    with opened_camera(0, 32, 24) as cam:
        cam.AcquisitionFrameRateEnable.SetValue(False)
        nm = cam.GetNodeMap()
        body = {
            "node_access": lambda k: node_access(k, cam),
            "camera_handles": lambda k: camera_handles(k, system),
            "acquisition": lambda k: acquisition(k, cam),
            "directors_and_events": lambda k: directors_and_events(k, cam, system),
        }[family]
        level = system.GetLoggingEventPriorityLevel()
        system.SetLoggingEventPriorityLevel(PyCorv.CORVANTIS_LOG_LEVEL_INFO)
        try:
            assert_flat(body, n, keep=(system, cam, nm))
        finally:
            system.SetLoggingEventPriorityLevel(level)
        assert cam.GetNumImagesInUse() == 0


def test_handlers_die_with_their_last_reference(system):
    import weakref

    with opened_camera(0, 32, 24) as cam:
        refs = []
        for _ in range(20):
            frames, logs = Frames(), Logs()
            cam.RegisterEventHandler(frames)
            system.RegisterLoggingEventHandler(logs)
            cam.UnregisterEventHandler(frames)
            system.UnregisterLoggingEventHandler(logs)
            refs += [weakref.ref(frames), weakref.ref(logs)]
            del frames, logs
        gc.collect()
        assert not [r for r in refs if r() is not None]


@pytest.mark.parametrize("code", [
    # objects in a cycle outlive the runtime's shared capsule at exit: still deleted, no leak report
    "import numpy as np, PyCorv\n"
    "class Keep: pass\n"
    "k = Keep(); k.cycle = k\n"
    "k.objs = [PyCorv.ImageProcessor(), PyCorv.ImageList(), PyCorv.MJPGOption(),\n"
    "          PyCorv.Image.Create(4, 2, 0, 0, PyCorv.PixelFormat_Mono8, np.zeros(8, np.uint8))]\n"
    "cams = PyCorv.System.GetInstance().GetCameras()\n",
    # a director alive at module level is deleted during shutdown (this hung the exit)
    "import PyCorv\n"
    "class Events(PyCorv.DeviceEventHandler):\n"
    "    def OnDeviceEvent(self, name): pass\n"
    "handler = Events()\n",
], ids=["cycle", "director"])
def test_objects_alive_at_exit_die_quietly(code):
    import subprocess

    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert "memory leak" not in out.stdout + out.stderr
