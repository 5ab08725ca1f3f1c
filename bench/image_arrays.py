"""GetNDArray against numpy's own copy of the same bytes: a 2448 x 2048 Mono8 and RGB8 image
become arrays (one copy into new memory) and are compared with ndarray.copy() of arrays of
the same size, measured in the same run. GetData is reported beside them.

Goal: GetNDArray within 1.2x of ndarray.copy.

    PYTHONPATH=<site> LD_LIBRARY_PATH=<build>/sdk python3 bench/image_arrays.py
"""
import timeit

import numpy as np

import PyCorv

W, H = 2448, 2048
GOAL = 1.2


def best(fns, number=1, repeat=200):
    """Fastest time per call of each function. Single calls, interleaved round after round,
    so that on a shared machine some calls of each run undisturbed."""
    times = [float("inf")] * len(fns)
    for _ in range(repeat):
        for i, fn in enumerate(fns):
            times[i] = min(times[i], timeit.timeit(fn, number=number) / number)
    return times


def main():
    rng = np.random.default_rng(0)
    print(f"{'image':8} {'reference':>12} {'GetNDArray':>12} {'ratio':>7} {'GetData':>12} {'ratio':>7}")
    worst = 0.0
    for name, fmt, shape in (("Mono8", PyCorv.PixelFormat_Mono8, (H, W)),
                             ("RGB8", PyCorv.PixelFormat_RGB8, (H, W, 3))):
        data = rng.integers(0, 256, shape, dtype=np.uint8)
        img = PyCorv.Image.Create(W, H, 0, 0, fmt, data)
        assert np.array_equal(img.GetNDArray(), data)
        ref, nd, flat = best([data.copy, img.GetNDArray, img.GetData])
        worst = max(worst, nd / ref)
        print(f"{name:8} {ref * 1e3:10.3f}ms {nd * 1e3:10.3f}ms {nd / ref:6.2f}x {flat * 1e3:10.3f}ms "
              f"{flat / ref:6.2f}x")
    print(f"worst GetNDArray ratio {worst:.2f}x (goal {GOAL}x): {'met' if worst <= GOAL else 'NOT met'}")


if __name__ == "__main__":
    main()
