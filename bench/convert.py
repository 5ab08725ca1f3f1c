"""Pixel conversion throughput, as ratios against references measured in the same run.

  1. BayerRG8 -> RGB8, bilinear, 2448 x 2048: the image processor against OpenCV's cvtColor
     on the same mosaic, both single-threaded, then both with their threads.
  2. Mono12p -> Mono16 unpacking of the same size, in GB/s of output, against a numpy copy
     of an array of the output's size, into an existing array and into a new one (as the
     conversion's result is).

    python3 bench/convert.py [--repeat N]

OpenCV (opencv-python-headless) is installed here when missing: it is a benchmark
reference only, not a dependency of PyCorv.
"""
import argparse
import importlib
import os
import statistics
import subprocess
import sys
import time

import numpy as np

import PyCorv

W, H = 2448, 2048


def cv2_module():
    try:
        return importlib.import_module("cv2")
    except ImportError:
        subprocess.check_call([sys.executable, "-m", "pip", "install", "-q", "--disable-pip-version-check",
                               "opencv-python-headless"])
        return importlib.import_module("cv2")


def best(fn, repeat, clock=time.perf_counter):
    """Median of repeat timed runs after one warm-up, in seconds. Single-threaded runs are
    timed with the thread's CPU clock, which other processes on a shared machine do not
    inflate; multi-threaded ones can only be timed by the wall clock."""
    fn()
    times = []
    for _ in range(repeat):
        t = clock()
        fn()
        times.append(clock() - t)
    return statistics.median(times)


CPU = time.thread_time


def scene():
    """A natural-looking mosaic: smooth shading, edges and some noise."""
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    rgb = np.stack([128 + 100 * np.sin(x / 97) * np.cos(y / 53), 128 + 90 * np.cos((x + y) / 71),
                    (x / W) * 255], -1)
    rgb[(x // 64 + y // 64) % 2 == 0] *= 0.6
    rgb += np.random.default_rng(1).normal(0, 4, rgb.shape)
    rgb = np.clip(rgb, 0, 255).astype(np.uint8)
    m = np.empty((H, W), np.uint8)
    m[0::2, 0::2] = rgb[0::2, 0::2, 0]
    m[0::2, 1::2] = rgb[0::2, 1::2, 1]
    m[1::2, 0::2] = rgb[1::2, 0::2, 1]
    m[1::2, 1::2] = rgb[1::2, 1::2, 2]
    return m


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeat", type=int, default=15)
    a = ap.parse_args()
    cv2 = cv2_module()
    cores = os.cpu_count() or 1

    mosaic = scene()
    img = PyCorv.Image.Create(W, H, 0, 0, PyCorv.PixelFormat_BayerRG8, mosaic.reshape(-1))
    proc = PyCorv.ImageProcessor()
    proc.SetColorProcessing(PyCorv.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR)
    ours = proc.Convert(img, PyCorv.PixelFormat_RGB8).GetNDArray()
    # OpenCV names its Bayer codes after another corner of the cell: take the one that agrees
    codes = [cv2.COLOR_BayerRG2RGB, cv2.COLOR_BayerBG2RGB, cv2.COLOR_BayerGR2RGB, cv2.COLOR_BayerGB2RGB]
    inner = (slice(2, -2), slice(2, -2))
    diffs = [np.abs(cv2.cvtColor(mosaic, c)[inner].astype(int) - ours[inner]).mean() for c in codes]
    code = codes[int(np.argmin(diffs))]
    print(f"agreement with OpenCV (interior, mean |difference|): {min(diffs):.3f} grey levels")

    convert = PyCorv._PyCorv.IImageProcessor_Convert  # releases the interpreter lock

    def run_ours():
        convert(proc, img, PyCorv.PixelFormat_RGB8)

    def run_cv():
        cv2.cvtColor(mosaic, code)

    print(f"BayerRG8 -> RGB8 bilinear, {W} x {H}, median of {a.repeat}:")
    proc.SetNumDecompressionThreads(1)
    cv2.setNumThreads(1)
    t_ours, t_cv = best(run_ours, a.repeat, CPU), best(run_cv, a.repeat, CPU)
    print(f"  1 thread (CPU time):  processor {t_ours * 1e3:7.2f} ms   OpenCV {t_cv * 1e3:7.2f} ms   "
          f"ratio {t_ours / t_cv:5.2f}x OpenCV's time")
    proc.SetNumDecompressionThreads(cores)
    cv2.setNumThreads(cores)
    t_ours_n, t_cv_n = best(run_ours, a.repeat), best(run_cv, a.repeat)
    print(f"  {cores} threads (wall): processor {t_ours_n * 1e3:7.2f} ms   OpenCV {t_cv_n * 1e3:7.2f} ms   "
          f"ratio {t_ours_n / t_cv_n:5.2f}x OpenCV's time")

    # Mono12p unpacking
    packed = np.random.default_rng(2).integers(0, 256, H * W * 3 // 2, dtype=np.uint8)
    p12 = PyCorv.Image.Create(W, H, 0, 0, PyCorv.PixelFormat_Mono12p, packed)
    out_bytes = W * H * 2
    src = np.random.default_rng(3).integers(0, 65536, W * H, dtype=np.uint16)
    dst = np.empty_like(src)
    print(f"Mono12p -> Mono16, {W} x {H} ({out_bytes / 1e6:.1f} MB out):")
    for threads in (1, cores):
        proc.SetNumDecompressionThreads(threads)
        clock = CPU if threads == 1 else time.perf_counter
        t = best(lambda: convert(proc, p12, PyCorv.PixelFormat_Mono16), a.repeat, clock)
        t_copy = best(lambda: np.copyto(dst, src), a.repeat, clock)
        # a conversion writes a new image: so does a copy into a new array
        t_fresh = best(lambda: src.copy(), a.repeat, clock)
        print(f"  {threads} thread(s) ({'CPU time' if threads == 1 else 'wall'}): {out_bytes / t / 1e9:6.2f} GB/s"
              f"   numpy copy {out_bytes / t_copy / 1e9:6.2f} GB/s (into a new array {out_bytes / t_fresh / 1e9:6.2f})"
              f"   ratio {t / t_copy:5.2f}x ({t / t_fresh:4.2f}x) the copy's time")


if __name__ == "__main__":
    main()
