"""Runs the C++ checks of the generated type and cast tables when they were built."""
import glob
import os
import subprocess

import pytest


def _find():
    dirs = [os.environ.get("PYCORV_BUILD_DIR", ""),
            os.path.join(os.path.dirname(__file__), "..", "build", "*")]
    for d in dirs:
        hits = glob.glob(os.path.join(d, "tests", "cpp", "test_cast_table")) if d else []
        if hits:
            return hits[0]
    return None


def test_cast_table():
    exe = _find()
    if exe is None:
        pytest.skip("C++ tests not built (configure with -DPYCORV_CPP_TESTS=ON)")
    r = subprocess.run([exe], capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
