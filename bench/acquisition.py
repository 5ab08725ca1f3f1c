"""Acquisition throughput: GetNextImage, GetNDArray, Release at 1920x1080 Mono8 without a
frame-rate limit, against a plain numpy copy loop of the same frame size measured in the same
run. Goal: the acquisition loop moves at least half the bytes per second of the copy loop.

    python3 bench/acquisition.py [--seconds S]
"""
import argparse
import gc
import time

import numpy as np

import PyCorv

WIDTH, HEIGHT = 1920, 1080


def copy_loop(seconds):
    src = np.arange(WIDTH * HEIGHT, dtype=np.uint8).reshape(HEIGHT, WIDTH)
    n, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        dst = src.copy()
        n += 1
    elapsed = time.perf_counter() - start
    del dst
    return n / elapsed


def acquisition_loop(seconds):
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    cam = cams.GetBySerial("21100001")
    cams.Clear()
    cam.Init()
    try:
        cam.PixelFormat.SetValue(PyCorv.PixelFormat_Mono8)
        cam.Width.SetValue(WIDTH)
        cam.Height.SetValue(HEIGHT)
        cam.AcquisitionFrameRateEnable.SetValue(False)
        cam.TLStream.StreamBufferCountManual.SetValue(8)
        cam.BeginAcquisition()
        for _ in range(8):  # warm up: buffers filled once
            cam.GetNextImage(2000).Release()
        n, start = 0, time.perf_counter()
        while time.perf_counter() - start < seconds:
            img = cam.GetNextImage(2000)
            a = img.GetNDArray()
            img.Release()
            n += 1
        elapsed = time.perf_counter() - start
        assert a.shape == (HEIGHT, WIDTH)
        lost = cam.TLStream.StreamLostFrameCount.GetValue()
        cam.EndAcquisition()
    finally:
        cam.DeInit()
        del cam
        gc.collect()
        system.ReleaseInstance()
    return n / elapsed, lost


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seconds", type=float, default=3.0)
    args = ap.parse_args()
    frame = WIDTH * HEIGHT
    copy_fps = copy_loop(args.seconds)
    acq_fps, lost = acquisition_loop(args.seconds)
    copy_fps = max(copy_fps, copy_loop(args.seconds))  # the better of two reference runs
    ratio = acq_fps / copy_fps
    print("frame %dx%d Mono8 (%.1f MB)" % (WIDTH, HEIGHT, frame / 1e6))
    print("numpy copy loop:   %8.1f frames/s  %6.2f GB/s" % (copy_fps, copy_fps * frame / 1e9))
    print("acquisition loop:  %8.1f frames/s  %6.2f GB/s  (%d lost)" % (acq_fps, acq_fps * frame / 1e9, lost))
    print("ratio acquisition / copy: %.2f (goal >= 0.5) %s" % (ratio, "OK" if ratio >= 0.5 else "BELOW GOAL"))


if __name__ == "__main__":
    main()
