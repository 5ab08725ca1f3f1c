"""The type stubs: complete for every generated class and helper, and mypy accepts the
examples against them (and refuses what the module would refuse)."""
import ast
import os
import shutil
import subprocess
import sys

import pytest

import PyCorv
from PyCorv import _generated

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PKG = os.path.dirname(PyCorv.__file__)


def stub_classes():
    with open(os.path.join(PKG, "_generated.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    out = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names = set()
            for item in node.body:
                if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)):
                    names.add(item.name)
                elif isinstance(item, ast.AnnAssign) and isinstance(item.target, ast.Name):
                    names.add(item.target.id)
                elif isinstance(item, ast.Assign):
                    names.update(t.id for t in item.targets if isinstance(t, ast.Name))
            out[node.name] = names
    return out


def test_every_class_method_and_property_has_a_stub():
    stubs = stub_classes()
    missing = []
    for name, cls in vars(_generated).items():
        if not isinstance(cls, type) or name.startswith("_") and not name.startswith("_SWIG_"):
            continue
        if name not in stubs:
            missing.append(name)
            continue
        known = set().union(*(stubs.get(b.__name__, set()) for b in cls.__mro__))
        for attr in cls.__dict__:
            if attr.startswith("__") and attr not in ("__getitem__", "__len__", "__call__", "__iter__",
                                                       "__enter__", "__exit__", "__eq__", "__bool__"):
                continue
            if attr not in known and attr not in ("thisown",):
                missing.append("%s.%s" % (name, attr))
    # helpers, free functions and enums
    for attr in ("images", "acquisition", "nodemap", "__enter__"):
        assert attr in stubs["_SWIG_CamPtr"]
    assert {"__getitem__", "__len__", "__iter__"} <= stubs["ICameraList"]
    assert "value" in stubs["IFloat"] and "PixelFormat" in stubs and "ExposureTime" in stubs["Camera"]
    assert missing == []


def test_camera_feature_properties_are_typed():
    with open(os.path.join(PKG, "_generated.pyi"), encoding="utf-8") as f:
        text = f.read()
    assert "    ExposureTime: IFloat\n" in text
    assert "    PixelFormat: IEnumerationT_PixelFormatEnums\n" in text
    assert "def SetValue(self, Value: float, Verify: bool = ..., /) -> None: ..." in text
    assert "def IsReadable(" in text


CHECKED = '''
import PyCorv

def use(cam: PyCorv.CameraPtr) -> float:
    cam.ExposureTime.SetValue(5000.0)
    nodemap = cam.GetNodeMap()
    nodemap["Gain"].SetValue(1.0)
    for image in cam.images(count=1):
        w: int = image.GetWidth()
    return cam.ExposureTime.value
'''

REFUSED = '''
import PyCorv

def misuse(cam: PyCorv.CameraPtr) -> None:
    cam.ExposureTime.SetValue("fast")
    cam.GetNextImage(grabTimeout=10)
    cam.NoSuchFeature
    PyCorv.PixelFormat.NoSuchFormat
'''


@pytest.fixture(scope="module")
def mypy_env(tmp_path_factory):
    pytest.importorskip("mypy")
    d = tmp_path_factory.mktemp("stubs")
    dest = d / "PyCorv"
    dest.mkdir()
    for f in os.listdir(PKG):
        if f.endswith((".pyi", ".py")) or f == "py.typed":
            shutil.copyfile(os.path.join(PKG, f), dest / f)
    env = dict(os.environ, MYPYPATH=str(d))
    return d, env


def mypy(env, cache, *files):
    return subprocess.run([sys.executable, "-m", "mypy", "--no-error-summary", "--cache-dir", str(cache),
                           "--python-version", "3.10", *files], capture_output=True, text=True, env=env,
                          timeout=600)


def test_mypy_accepts_the_examples(mypy_env):
    d, env = mypy_env
    examples = sorted(os.path.join(ROOT, "examples", f) for f in os.listdir(os.path.join(ROOT, "examples"))
                      if f.endswith(".py"))
    good = d / "good.py"
    good.write_text(CHECKED)
    r = mypy(env, d / "cache", str(good), *examples)
    assert r.returncode == 0, r.stdout + r.stderr


def test_mypy_refuses_misuse(mypy_env):
    d, env = mypy_env
    bad = d / "bad.py"
    bad.write_text(REFUSED)
    r = mypy(env, d / "cache", str(bad))
    lines = [ln for ln in r.stdout.splitlines() if ": error:" in ln]
    assert [int(ln.split(":")[1]) for ln in lines] == [5, 6, 7, 8], r.stdout
