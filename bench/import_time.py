"""Import cost of PyCorv against numpy's own import, each in a fresh interpreter.

PyCorv needs numpy's C API (and users of PyCorv use numpy), so what PyCorv adds is
t(import numpy, PyCorv) - t(import numpy). Goal: under 50 % of numpy's import time.
"""
import statistics
import subprocess
import sys
import time

RUNS = 15


def timed(stmt: str) -> float:
    samples = []
    for _ in range(RUNS):
        t0 = time.perf_counter()
        subprocess.run([sys.executable, "-c", stmt], check=True)
        samples.append(time.perf_counter() - t0)
    return statistics.median(samples)


def main() -> None:
    base = timed("pass")
    numpy_t = timed("import numpy") - base
    alone_t = timed("import PyCorv") - base
    both_t = timed("import numpy, PyCorv") - base
    added = both_t - numpy_t
    print(f"interpreter start      {base * 1e3:8.1f} ms")
    print(f"import numpy           {numpy_t * 1e3:8.1f} ms")
    print(f"import PyCorv alone    {alone_t * 1e3:8.1f} ms")
    print(f"import numpy, PyCorv   {both_t * 1e3:8.1f} ms")
    print(f"added by PyCorv        {added * 1e3:8.1f} ms = {added / numpy_t:.0%} of numpy's import (goal < 50%)")


if __name__ == "__main__":
    main()
