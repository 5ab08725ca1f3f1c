"""Helpers of the event tests: an initialised emulated camera that is put back in its
power-on state afterwards, and handlers that record what they receive."""
import contextlib
import gc
import threading
import time

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException


@contextlib.contextmanager
def opened_camera(index=0, width=64, height=48):
    """Camera `index` of the system, initialised, small frames; cleaned up on exit."""
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    cam = cams.GetByIndex(index)
    cams.Clear()
    del cams
    cam.Init()
    try:
        for name, value in (("Width", width), ("Height", height)):
            node = getattr(cam, name)
            if _PyCorv.IsWritable(node):
                node.SetValue(value)
        yield cam
    finally:
        if cam.IsStreaming():
            cam.EndAcquisition()
        with contextlib.suppress(E):
            cam.DeInit()
        del cam
        gc.collect()


class Recorder:
    """Collects calls from any thread; wait(n) blocks until n calls arrived."""

    def __init__(self):
        self.items = []
        self.threads = set()
        self._cond = threading.Condition()

    def add(self, item):
        with self._cond:
            self.items.append(item)
            self.threads.add(threading.get_ident())
            self._cond.notify_all()

    def wait(self, n, timeout=10.0):
        deadline = time.monotonic() + timeout
        with self._cond:
            while len(self.items) < n:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._cond.wait(left)
        return True


class LogRecorder(PyCorv.LoggingEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnLogEvent(self, event):
        self.rec.add(event)

    def messages(self):
        return [e.GetLogMessage() for e in list(self.rec.items)]


@contextlib.contextmanager
def logging_to(handler, level):
    system = PyCorv.System.GetInstance()
    old = system.GetLoggingEventPriorityLevel()
    system.SetLoggingEventPriorityLevel(level)
    system.RegisterLoggingEventHandler(handler)
    try:
        yield system
    finally:
        with contextlib.suppress(E):
            system.UnregisterLoggingEventHandler(handler)
        system.SetLoggingEventPriorityLevel(old)
