"""Bad-input sweep: every function of the module's method table, read at run time, is
called with hostile arguments in every position. Each call must return or raise an
ordinary Python exception: no SystemError, no crash, no hang. Children run the calls in
chunks and log each call before making it, so a crash names the call that caused it."""
import os
import subprocess
import sys
import tempfile
import time

import _PyCorv

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.join(HERE, "sweep", "driver.py")
CHILDREN = 2
HANG_SECONDS = 30  # no call of the sweep may take this long


def functions():
    return sorted(n for n, f in vars(_PyCorv).items()
                  if callable(f) and not isinstance(f, type) and type(f).__name__ == "builtin_function_or_method")


def last_call(log):
    for line in reversed(log):
        if line.startswith("C\t"):
            _, index, name, shown = line.split("\t", 3)
            return int(index), f"{name}{shown}"
    return -1, "(fixtures)"


def run_chunk(names, workdir, tag):
    """Runs the names through children until all are done; returns (findings, calls)."""
    names_file = os.path.join(workdir, f"names{tag}")
    with open(names_file, "w") as f:
        f.write("\n".join(names))
    findings, calls, start, restart = [], 0, 0, 0
    while start < len(names):
        log_path = os.path.join(workdir, f"log{tag}.{restart}")
        err_path = log_path + ".err"  # a file: a full pipe would stall the child
        with open(err_path, "wb") as err_file:
            child = subprocess.Popen([sys.executable, DRIVER, names_file, str(start), log_path],
                                     cwd=workdir, stdout=subprocess.DEVNULL, stderr=err_file)
        yield child
        size, still = -1, time.monotonic()
        hung = False
        while child.poll() is None:
            cur = os.path.getsize(log_path) if os.path.exists(log_path) else 0
            if cur != size:
                size, still = cur, time.monotonic()
            elif time.monotonic() - still > HANG_SECONDS:
                child.kill()
                child.wait()
                hung = True
                break
            yield None
        with open(err_path, "rb") as f:
            err = f.read().decode(errors="replace")[-2000:]
        log = open(log_path, encoding="utf-8").read().splitlines() if os.path.exists(log_path) else []
        calls += sum(1 for line in log if line.startswith("C\t"))
        findings += [line[2:] for line in log if line.startswith("V\t")]
        done = log and log[-1].startswith("D\t")
        if done and child.returncode == 0:
            break
        index, call = last_call(log)
        if done:
            what = "hang at exit" if hung else f"crash at exit (status {child.returncode})"
        else:
            what = "hang" if hung else f"crash (status {child.returncode})"
        findings.append(f"{what} in {call}\n{err}")
        if done or index < 0:
            break
        start = index + 1
        restart += 1
    yield findings, calls


def test_no_input_crashes_or_hangs():
    names = functions()
    assert len(names) > 5000
    from sweep.driver import order
    names = order(names)
    with tempfile.TemporaryDirectory() as workdir:  # calls that write files write here
        runs = [run_chunk(names[k::CHILDREN], workdir, k) for k in range(CHILDREN)]
        results = [None] * CHILDREN
        while any(r is None for r in results):
            for k, run in enumerate(runs):
                if results[k] is None:
                    step = next(run)
                    if isinstance(step, tuple):
                        results[k] = step
            time.sleep(0.05)
    findings = [f for r in results for f in r[0]]
    calls = sum(r[1] for r in results)
    print(f"sweep: {len(names)} functions, {calls} calls")
    assert not findings, f"{len(findings)} findings:\n" + "\n".join(findings[:50])
