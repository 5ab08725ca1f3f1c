"""Stress: Python threads call the SDK while two cameras stream to image handlers, with
device-event, logging and node callbacks registered, one camera unplugged and plugged in
again in a loop, and handlers registered and unregistered concurrently. The body runs
under a watchdog: a deadlock ends the run with every thread's stack instead of hanging.
PYCORV_STRESS_SECONDS sets the duration (default 3; see docs/hardening.md)."""
import ctypes
import faulthandler
import os
import random
import sys
import threading
import time

import pytest

import _PyCorv
import PyCorv
from event_helpers import E, opened_camera

SECONDS = float(os.environ.get("PYCORV_STRESS_SECONDS", "3"))
# the sanitizer build runs several times slower
WATCHDOG = SECONDS + (240 if "libasan" in os.environ.get("LD_PRELOAD", "") else 90)
PF = PyCorv


def emulator():
    lib = ctypes.CDLL("libCorvantis.so.4")
    for name in ("corv_emu_unplug_camera", "corv_emu_plug_camera"):
        getattr(lib, name).argtypes = [ctypes.c_char_p]
    return lib


class Frames(PyCorv.ImageEventHandler):
    """Frame IDs by acquisition session; the session changes when the camera restarts."""

    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.sessions = [[]]

    def new_session(self):
        with self.lock:
            self.sessions.append([])

    def OnImageEvent(self, image):
        fid = image.GetFrameID()
        with self.lock:
            self.sessions[-1].append(fid)
        if fid % 2:
            image.Release()  # the others are released when the proxy dies

    def ids(self):
        with self.lock:
            return [list(s) for s in self.sessions]


class Counting:
    def __init__(self):
        self.count = 0
        self.lock = threading.Lock()

    def hit(self):
        with self.lock:
            self.count += 1


class Logs(PyCorv.LoggingEventHandler, Counting):
    def __init__(self):
        PyCorv.LoggingEventHandler.__init__(self)
        Counting.__init__(self)

    def OnLogEvent(self, event):
        event.GetLogMessage()
        self.hit()


class DeviceEvents(PyCorv.DeviceEventHandler, Counting):
    def __init__(self):
        PyCorv.DeviceEventHandler.__init__(self)
        Counting.__init__(self)

    def OnDeviceEvent(self, name):
        self.GetDeviceEventId()
        self.hit()


class Changes(PyCorv.NodeCallback, Counting):
    def __init__(self):
        PyCorv.NodeCallback.__init__(self)
        Counting.__init__(self)

    def CallbackFunction(self, node):
        node.GetName()
        self.hit()


class Plugs(PyCorv.InterfaceEventHandler, Counting):
    def __init__(self):
        PyCorv.InterfaceEventHandler.__init__(self)
        Counting.__init__(self)

    def OnDeviceArrival(self, camera):
        camera.GetDeviceID()
        self.hit()

    def OnDeviceRemoval(self, camera):
        camera.GetDeviceID()
        self.hit()


def lost_and_dropped(cam):
    tl = cam.TLStream
    return tl.StreamLostFrameCount.GetValue() + tl.StreamDroppedFrameCount.GetValue()


def check_ids(sessions, allowed_gaps):
    """No duplicates, in order; the frames missing are at most those the stream reports."""
    for ids in sessions:
        assert ids == sorted(set(ids)), "duplicated or out-of-order frame IDs"
    last = sessions[-1]
    if last:
        assert last[-1] + 1 - len(last) <= allowed_gaps


@pytest.fixture
def watchdog(request):
    """Arms the watchdog: past the deadline every thread's stack goes to the terminal (not to
    pytest's capture, which dies with the process) and the process ends."""
    try:
        from _pytest.faulthandler import fault_handler_stderr_fd_key
        out = open(os.dup(request.config.stash[fault_handler_stderr_fd_key]), "w")
    except (ImportError, KeyError, OSError):
        out = sys.__stderr__
    faulthandler.dump_traceback_later(WATCHDOG, exit=True, file=out)
    yield
    faulthandler.cancel_dump_traceback_later()
    if out is not sys.__stderr__:
        out.close()


def test_threads_streams_callbacks_and_unplugging(watchdog):
    run_stress()


def run_stress():
    lib = emulator()
    system = PyCorv.System.GetInstance()
    failures = []
    stop = threading.Event()
    stats = {"calls": 0, "unplugs": 0, "registrations": 0}
    stats_lock = threading.Lock()

    def count(key):
        with stats_lock:
            stats[key] += 1

    logs, plugs = Logs(), Plugs()
    level = system.GetLoggingEventPriorityLevel()
    system.SetLoggingEventPriorityLevel(PyCorv.CORVANTIS_LOG_LEVEL_INFO)
    system.RegisterLoggingEventHandler(logs)
    system.RegisterEventHandler(plugs)
    with opened_camera(0, 32, 24) as steady, opened_camera(1, 32, 24) as flaky:
        serial = flaky.TLDevice.DeviceSerialNumber.GetValue().encode()
        frames = [Frames(), Frames()]
        events, changes = DeviceEvents(), Changes()
        for cam in (steady, flaky):
            cam.TLStream.StreamBufferHandlingMode.SetValue(PF.StreamBufferHandlingMode_OldestFirst)
            cam.AcquisitionFrameRateEnable.SetValue(True)
            cam.AcquisitionFrameRate.SetValue(200.0)
        steady.EventSelector.SetValue(PF.EventSelector_ExposureEnd)
        steady.EventNotification.SetValue(PF.EventNotification_On)
        steady.RegisterEventHandler(events)
        _PyCorv.RegisterNodeCallback(steady.GetNodeMap().GetNode("Gain"), changes)
        for cam, h in zip((steady, flaky), frames):
            cam.RegisterEventHandler(h)
            cam.BeginAcquisition()
        flaky_lock = threading.Lock()  # the plugging thread re-opens the flaky camera under it

        def guarded(fn):
            try:
                fn()
            except E:
                pass  # refused by the SDK (a removed camera, a state change): that is fine

        def worker(seed):
            rnd = random.Random(seed)
            try:
                while not stop.is_set():
                    op = rnd.randrange(10)
                    if op == 0:
                        steady.Gain.SetValue(rnd.uniform(0.0, 10.0))
                    elif op == 1:
                        steady.ExposureTime.GetValue(), steady.Width.GetValue()
                    elif op == 2:
                        cams = system.GetCameras()
                        for i in range(cams.GetSize()):
                            cams.GetByIndex(i).GetUniqueID()
                        cams.Clear()
                    elif op == 3:
                        ifaces = system.GetInterfaces()
                        ifaces.GetSize()
                        ifaces.Clear()
                    elif op == 4:
                        extra = Frames()
                        steady.RegisterEventHandler(extra, 0)
                        time.sleep(0.001)
                        steady.UnregisterEventHandler(extra)
                        count("registrations")
                    elif op == 5:
                        extra = Logs()
                        system.RegisterLoggingEventHandler(extra)
                        time.sleep(0.001)
                        system.UnregisterLoggingEventHandler(extra)
                        count("registrations")
                    elif op == 6:
                        extra = DeviceEvents()
                        steady.RegisterEventHandler(extra, "EventExposureEnd")
                        time.sleep(0.001)
                        steady.UnregisterEventHandler(extra)
                        count("registrations")
                    elif op == 7:
                        extra = Changes()
                        _PyCorv.RegisterNodeCallback(steady.GetNodeMap().GetNode("Gain"), extra)
                        steady.Gain.SetValue(1.0)
                        _PyCorv.DeregisterNodeCallback(extra)
                        count("registrations")
                    elif op == 8:
                        guarded(lambda: flaky.Gain.GetValue())
                        guarded(flaky.GetNumImagesInUse)
                    else:
                        system.IsInUse(), steady.GetNumImagesInUse()
                        guarded(lambda: steady.GetNextImage(1))  # refused: the handler takes them
                    count("calls")
            except Exception as exc:  # noqa: BLE001  (reported below)
                failures.append("worker: " + repr(exc))

        def plugger():
            try:
                while not stop.is_set():
                    time.sleep(0.05)
                    with flaky_lock:
                        assert lib.corv_emu_unplug_camera(serial) == 0
                        time.sleep(0.02)
                        assert lib.corv_emu_plug_camera(serial) == 0
                        frames[1].new_session()
                        flaky.Init()
                        flaky.BeginAcquisition()
                    count("unplugs")
            except Exception as exc:  # noqa: BLE001
                failures.append("plugger: " + repr(exc))

        threads = [threading.Thread(target=worker, args=(i,), daemon=True) for i in range(3)]
        threads.append(threading.Thread(target=plugger, daemon=True))
        for t in threads:
            t.start()
        time.sleep(SECONDS)
        stop.set()
        for t in threads:
            t.join(30)
        alive = [t for t in threads if t.is_alive()]
        assert not alive, "threads still running"

        gaps = lost_and_dropped(steady)
        steady.EndAcquisition()
        if flaky.IsStreaming():
            flaky.EndAcquisition()
        flaky_gaps = lost_and_dropped(flaky)
        for cam, h in zip((steady, flaky), frames):
            cam.UnregisterEventHandler(h)
        steady.UnregisterEventHandler(events)
        steady.EventNotification.SetValue(PF.EventNotification_Off)
        _PyCorv.DeregisterNodeCallback(changes)
        system.UnregisterEventHandler(plugs)
        system.UnregisterLoggingEventHandler(logs)
        system.SetLoggingEventPriorityLevel(level)

        assert not failures, failures
        steady_ids = frames[0].ids()
        assert len(steady_ids) == 1 and len(steady_ids[0]) > 10
        check_ids(steady_ids, gaps + 2)  # frames delivered after the counters were read
        check_ids(frames[1].ids(), flaky_gaps + 2)
        assert stats["unplugs"] >= 1 and plugs.count >= 2 * stats["unplugs"] - 2
        assert events.count > 0 and changes.count > 0 and logs.count > 0
        assert stats["calls"] > 50
        sys.stderr.write("stress: %.1f s, %s, %d steady frames, %d flaky sessions, %d device events, "
                         "%d node callbacks, %d log events, %d plug events\n"
                         % (SECONDS, stats, len(steady_ids[0]), len(frames[1].ids()), events.count,
                            changes.count, logs.count, plugs.count))


# ------------------------------------------------------------------ release and removal

def interface_plugs():
    lib = ctypes.CDLL("libCorvantis.so.4")
    for name in ("corv_emu_unplug_interface", "corv_emu_plug_interface"):
        getattr(lib, name).argtypes = [ctypes.c_char_p]
    return lib


def first_interface_id(system):
    ifaces = system.GetInterfaces()
    iface_id = ifaces.GetByIndex(0).TLInterface.InterfaceID.GetValue().encode()
    ifaces.Clear()
    return iface_id


def test_release_while_a_removal_handler_calls_the_system(watchdog):
    """ReleaseInstance waits for a handler in progress; the handler calls the system meanwhile."""
    import gc

    lib = interface_plugs()
    system = PyCorv.System.GetInstance()
    iface_id = first_interface_id(system)
    started, seen = threading.Event(), []

    class Calling(PyCorv.SystemEventHandler):
        def OnInterfaceRemoval(self, iface):
            started.set()
            time.sleep(0.3)  # ReleaseInstance is waiting now
            for call in (system.GetCameras, system.GetInterfaces, system.IsInUse, iface.IsValid):
                try:
                    seen.append(type(call()).__name__)
                except E as exc:
                    seen.append(exc.errorcode)

    h = Calling()
    system.RegisterEventHandler(h)
    try:
        assert lib.corv_emu_unplug_interface(iface_id) == 0
        assert started.wait(10)
        gc.collect()
        t0 = time.monotonic()
        system.ReleaseInstance()
        assert len(seen) == 4  # returned after the handler's calls ended
        assert time.monotonic() - t0 < 10
    finally:
        system = PyCorv.System.GetInstance()
        lib.corv_emu_plug_interface(iface_id)
    assert system.GetCameras().GetSize() == 2 and system.GetInterfaces().GetSize() == 1


def test_removed_interface_leaves_the_interface_list():
    lib = interface_plugs()
    system = PyCorv.System.GetInstance()
    n = system.GetInterfaces().GetSize()
    iface_id = first_interface_id(system)
    try:
        assert lib.corv_emu_unplug_interface(iface_id) == 0
        ids = [system.GetInterfaces().GetByIndex(i).TLInterface.InterfaceID.GetValue()
               for i in range(system.GetInterfaces().GetSize())]
        assert iface_id.decode() not in ids and len(ids) == n - 1
        assert system.GetCameras().GetSize() == 0  # its cameras left with it
        assert lib.corv_emu_plug_interface(iface_id) == 0
        assert system.GetInterfaces().GetSize() == n
    finally:
        lib.corv_emu_plug_interface(iface_id)
