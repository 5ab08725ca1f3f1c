"""Runs the C++ checks of the GenICam node-map engine when they were built."""
import glob
import os
import subprocess

import pytest

FIXTURES = os.path.join(os.path.dirname(__file__), "data", "genicam")


def _find():
    dirs = [os.environ.get("PYCORV_BUILD_DIR", ""),
            os.path.join(os.path.dirname(__file__), "..", "build", "*")]
    for d in dirs:
        hits = glob.glob(os.path.join(d, "tests", "cpp", "test_genapi_engine")) if d else []
        if hits:
            return hits[0]
    return None


def test_genapi_engine():
    exe = _find()
    if exe is None:
        pytest.skip("C++ tests not built (configure with -DPYCORV_CPP_TESTS=ON)")
    r = subprocess.run([exe, FIXTURES], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, r.stdout + r.stderr
