"""Stress: four Python threads call the SDK while two cameras deliver image events to
Python handlers and a logging handler records. Runs PYCORV_STRESS_SECONDS (default 2)."""
import os
import random
import threading
import time

import PyCorv
from event_helpers import E, LogRecorder, Recorder, logging_to, opened_camera

SECONDS = float(os.environ.get("PYCORV_STRESS_SECONDS", "2"))


class Frames(PyCorv.ImageEventHandler):
    def __init__(self):
        super().__init__()
        self.rec = Recorder()

    def OnImageEvent(self, image):
        self.rec.add(image.GetFrameID())
        if image.GetFrameID() % 3:
            image.Release()  # the others are released when the Python object dies


def test_python_threads_and_two_cameras_delivering():
    failures = []
    stop = threading.Event()
    log = LogRecorder()
    with logging_to(log, PyCorv.CORVANTIS_LOG_LEVEL_INFO) as system, \
            opened_camera(0) as cam0, opened_camera(1) as cam1:
        handlers = [Frames(), Frames()]
        for cam, h in zip((cam0, cam1), handlers):
            cam.RegisterEventHandler(h)
            cam.BeginAcquisition()

        def worker(seed):
            rnd = random.Random(seed)
            calls = 0
            try:
                while not stop.is_set():
                    cam = (cam0, cam1)[rnd.randrange(2)]
                    op = rnd.randrange(6)
                    if op == 0:
                        cam.ExposureTime.GetValue()
                    elif op == 1:
                        cam.GetNodeMap().GetNode("Gain")
                    elif op == 2:
                        system.GetLoggingEventPriorityLevel()
                    elif op == 3:
                        cam.GetNumImagesInUse()
                    elif op == 4:
                        try:
                            cam.GetNextImage(1)  # refused: the handler takes the images
                        except E:
                            pass
                    else:
                        # a second handler on the stream joins and leaves during delivery
                        extra = Frames()
                        cam.RegisterEventHandler(extra, 0)
                        time.sleep(0.002)
                        cam.UnregisterEventHandler(extra)
                    calls += 1
            except Exception as exc:  # noqa: BLE001  (reported below)
                failures.append(repr(exc))

        threads = [threading.Thread(target=worker, args=(i,)) for i in range(4)]
        for t in threads:
            t.start()
        time.sleep(SECONDS)
        stop.set()
        for t in threads:
            t.join(30)
        for cam, h in zip((cam0, cam1), handlers):
            cam.EndAcquisition()
            cam.UnregisterEventHandler(h)
        assert not failures
        assert not any(t.is_alive() for t in threads)
        for h in handlers:
            ids = list(h.rec.items)
            assert len(ids) > 10 and ids == sorted(ids)
