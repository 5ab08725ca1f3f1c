#!/usr/bin/env python3
"""Image-event delivery to a Python handler: events per second to a handler that only
releases the image, and the latency from frame production (the frame's device time
stamp) to the start of the Python call, median and 99th percentile.

    PYTHONPATH=... python3 bench/events.py [seconds]

The device clock is mapped onto the host's monotonic clock by latching it between two
host readings (TimestampLatch), so latencies include the event thread's wake-up, the
interpreter lock and the creation of the image object."""
import statistics
import sys
import time

import PyCorv


class Handler(PyCorv.ImageEventHandler):
    def __init__(self, offset):
        super().__init__()
        self.offset = offset
        self.latencies = []
        self.count = 0

    def OnImageEvent(self, image):
        now = time.monotonic_ns()
        self.latencies.append(now - (image.GetTimeStamp() + self.offset))
        self.count += 1
        image.Release()


def clock_offset(cam):
    """host monotonic ns - device ns, from the tightest of a few latches."""
    best = None
    for _ in range(50):
        t0 = time.monotonic_ns()
        cam.TimestampLatch.Execute()
        t1 = time.monotonic_ns()
        dev = cam.TimestampLatchValue.GetValue()
        if best is None or t1 - t0 < best[0]:
            best = (t1 - t0, (t0 + t1) // 2 - dev)
    return best[1]


def run(cam, seconds, rate=None):
    cam.AcquisitionFrameRateEnable.SetValue(rate is not None)
    if rate is not None:
        cam.AcquisitionFrameRate.SetValue(rate)
    h = Handler(clock_offset(cam))
    cam.RegisterEventHandler(h)
    cam.BeginAcquisition()
    time.sleep(0.2)
    start, n0 = time.monotonic(), h.count
    del h.latencies[:]
    time.sleep(seconds)
    n1, elapsed = h.count, time.monotonic() - start
    lat = sorted(h.latencies)
    cam.EndAcquisition()
    cam.UnregisterEventHandler(h)
    p99 = lat[min(len(lat) - 1, int(len(lat) * 0.99))] if lat else float("nan")
    return (n1 - n0) / elapsed, statistics.median(lat) / 1000 if lat else float("nan"), p99 / 1000


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    cam = cams.GetByIndex(0)
    cams.Clear()
    cam.Init()
    cam.Width.SetValue(64)
    cam.Height.SetValue(48)
    try:
        rate, med, p99 = run(cam, seconds)
        print(f"free run, 64x48 Mono8: {rate:,.0f} events/s to a Python handler; "
              f"latency median {med:.0f} us, p99 {p99:.0f} us")
        rate, med, p99 = run(cam, seconds, rate=200.0)
        print(f"200 fps, 64x48 Mono8:  {rate:,.0f} events/s; latency median {med:.0f} us, p99 {p99:.0f} us")
    finally:
        cam.DeInit()
        del cam
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
