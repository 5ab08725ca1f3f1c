"""Module initialisation: cvar, the exception class, the shared runtime data and the
numpy import failure path."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

m = pytest.importorskip("_PyCorv")

MM = "ImageUtilityStereo_maxDepthThresholdInMm"
METER = "ImageUtilityStereo_maxDepthThresholdInMeter"


def run_python(code, extra_path=()):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([*map(str, extra_path), *(p for p in sys.path if p)])
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env,
                          capture_output=True, text=True, timeout=120)


@pytest.fixture
def thresholds():
    saved = getattr(m.cvar, MM), getattr(m.cvar, METER)
    yield
    setattr(m.cvar, MM, saved[0])
    setattr(m.cvar, METER, saved[1])


# ------------------------------------------------------------------ cvar

def test_cvar_lists_variables_newest_first():
    assert str(m.cvar) == ("(ImageUtilityStereo_maxDepthThresholdInMeter, ImageUtilityStereo_maxDepthThresholdInMm, "
                           "gcstring_npos, EVENT_TIMEOUT_INFINITE, EVENT_TIMEOUT_NONE)")
    assert repr(m.cvar) == "<Swig global variables>"
    assert type(m.cvar).__name__ == "swigvarlink"


def test_constant_variables():
    assert m.cvar.EVENT_TIMEOUT_NONE == 0
    assert m.cvar.EVENT_TIMEOUT_INFINITE == 2**64 - 1
    assert m.cvar.gcstring_npos == 2**64 - 1
    assert type(m.cvar.EVENT_TIMEOUT_INFINITE) is int


@pytest.mark.parametrize("name", ["EVENT_TIMEOUT_NONE", "EVENT_TIMEOUT_INFINITE", "gcstring_npos"])
@pytest.mark.parametrize("action", ["set", "del"])
def test_read_only_variables(name, action):
    before = getattr(m.cvar, name)
    with pytest.raises(AttributeError) as info:
        if action == "set":
            setattr(m.cvar, name, 1)
        else:
            delattr(m.cvar, name)
    assert str(info.value) == "Variable %s is read-only." % name
    assert getattr(m.cvar, name) == before


@pytest.mark.parametrize("name, value, error", [
    (MM, 70000, OverflowError),
    (MM, -1, OverflowError),
    (MM, "5", TypeError),
    (MM, 5.0, TypeError),
    (METER, 65536, OverflowError),
    (METER, None, TypeError),
])
def test_threshold_refuses_bad_values(thresholds, name, value, error):
    before = getattr(m.cvar, name)
    text = "in variable 'Corvantis::ImageUtilityStereo::%s' of type 'uint16_t'" % name.split("_", 1)[1]
    with pytest.raises(error) as info:
        setattr(m.cvar, name, value)
    assert str(info.value) == text
    with pytest.raises(error) as info:
        getattr(m, name + "_set")(value)
    assert str(info.value) == text
    assert getattr(m.cvar, name) == before


@pytest.mark.parametrize("name", [MM, METER])
def test_threshold_round_trip(thresholds, name):
    setattr(m.cvar, name, 5000)
    assert getattr(m, name + "_get")() == 5000
    assert getattr(m, name + "_set")(65535) is None
    assert getattr(m.cvar, name) == 65535
    setattr(m.cvar, name, 0)
    assert getattr(m, name + "_get")() == 0


def test_threshold_cannot_be_deleted(thresholds):
    setattr(m.cvar, MM, 1234)
    with pytest.raises(AttributeError):
        delattr(m.cvar, MM)
    assert getattr(m.cvar, MM) == 1234


@pytest.mark.parametrize("name", ["nope", "__class__", "__dict__", "EVENT_TIMEOUT_NONE\x00x", "event_timeout_none"])
def test_unknown_variables(name):
    text = "Unknown C global variable '%s'" % name
    with pytest.raises(AttributeError) as info:
        getattr(m.cvar, name)
    assert str(info.value) == text
    with pytest.raises(AttributeError) as info:
        setattr(m.cvar, name, 1)
    assert str(info.value) == text


# ------------------------------------------------------------------ state right after import

def test_fresh_import_state():
    out = run_python("""
        import json, sys, _PyCorv as m
        e = m.CorvantisException
        cap = sys.modules["swig_runtime_data4"].type_pointer_capsule
        print(json.dumps({
            "attrs": [e.errorcode, e.message, e.fullmessage],
            "doc": e.__doc__, "module": e.__module__, "name": e.__name__,
            "bases": [b.__name__ for b in e.__bases__],
            "capsule": repr(cap).split(" at ")[0],
            "cvar_in_dict": m.__dict__["cvar"] is m.cvar,
        }))
    """)
    assert out.returncode == 0, out.stderr
    state = json.loads(out.stdout)
    assert state == {
        "attrs": [0, "", ""],
        "doc": "Exception class for the PyCorv module. This class has these attributes: message, errorcode, fullmessage",
        "module": "_PyCorv",
        "name": "CorvantisException",
        "bases": ["Exception"],
        "capsule": '<capsule object "swig_runtime_data4.type_pointer_capsule"',
        "cvar_in_dict": True,
    }


def test_exception_class_is_raisable_with_its_attributes():
    e = m.CorvantisException
    assert issubclass(e, Exception) and e.__bases__ == (Exception,)
    assert isinstance(e.errorcode, int)
    assert isinstance(e.message, str) and isinstance(e.fullmessage, str)
    with pytest.raises(e, match="^x$"):
        raise e("x")


# ------------------------------------------------------------------ numpy import failures

FAKE_NUMPY = {
    "missing": ({"numpy/__init__.py": ""}, "ModuleNotFoundError"),
    "not a capsule": ({"numpy/__init__.py": "", "numpy/_core/__init__.py": "",
                       "numpy/_core/_multiarray_umath.py": "_ARRAY_API = 5\n"},
                      "RuntimeError: _ARRAY_API is not PyCapsule object"),
}


@pytest.mark.parametrize("case", sorted(FAKE_NUMPY))
def test_numpy_import_failure(tmp_path, case):
    files, printed = FAKE_NUMPY[case]
    for rel, text in files.items():
        path = tmp_path / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    out = run_python("""
        try:
            import _PyCorv
        except ImportError as e:
            print(type(e).__name__, e)
    """, extra_path=[tmp_path])
    assert out.returncode == 0, out.stderr
    assert out.stdout == "ImportError numpy._core.multiarray failed to import\n"
    assert printed in out.stderr
