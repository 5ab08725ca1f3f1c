"""Per-call cost of a record getter: the flat function and the proxy property against the
same C++ getter bound with nanobind in the same process.

The wrappers release the interpreter lock around every SDK call, so the nanobind
reference does the same (call_guard<gil_scoped_release>); the figure without the
release is printed too. Needs a C++ compiler; nanobind comes from PyPI.
Goals: flat call within 1.2x of nanobind, proxy property within 1.5x.
"""
import glob
import os
import subprocess
import sys
import tempfile
import timeit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NB_SOURCE = r"""
#include <nanobind/nanobind.h>
#include <Corvantis/Corvantis.h>
namespace nb = nanobind;
using Corvantis::Video::MJPGOption;
NB_MODULE(nb_reference, m) {
    nb::class_<MJPGOption>(m, "MJPGOption")
        .def(nb::init<>())
        .def_prop_rw("frameRate",
            [](MJPGOption &o) { return o.frameRate; },
            [](MJPGOption &o, float v) { o.frameRate = v; },
            nb::call_guard<nb::gil_scoped_release>());
    m.def("frameRate_get", [](MJPGOption &o) { return o.frameRate; },
          nb::call_guard<nb::gil_scoped_release>());
    m.def("frameRate_get_holding_lock", [](MJPGOption &o) { return o.frameRate; });
}
"""

NB_CMAKE = r"""
cmake_minimum_required(VERSION 3.18)
project(nb_reference CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Python 3.10 COMPONENTS Interpreter Development.Module REQUIRED)
find_package(nanobind CONFIG REQUIRED)
nanobind_add_module(nb_reference NOMINSIZE nb_reference.cpp)
target_include_directories(nb_reference PRIVATE ${SDK_INCLUDES})
"""


def build_reference(workdir: str) -> None:
    subprocess.run([sys.executable, "-m", "pip", "install", "-q", "nanobind"], check=True)
    nb_dir = subprocess.run([sys.executable, "-m", "nanobind", "--cmake_dir"], check=True,
                            capture_output=True, text=True).stdout.strip()
    generated = glob.glob(os.path.join(ROOT, "build", "*", "sdk", "include"))
    includes = ";".join([os.path.join(ROOT, "sdk", "include")] + generated)
    with open(os.path.join(workdir, "nb_reference.cpp"), "w") as f:
        f.write(NB_SOURCE)
    with open(os.path.join(workdir, "CMakeLists.txt"), "w") as f:
        f.write(NB_CMAKE)
    b = os.path.join(workdir, "b")
    subprocess.run(["cmake", "-S", workdir, "-B", b, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    f"-Dnanobind_DIR={nb_dir}", f"-DSDK_INCLUDES={includes}",
                    f"-DPython_EXECUTABLE={sys.executable}"], check=True, capture_output=True)
    subprocess.run(["ninja", "-C", b], check=True, capture_output=True)
    sys.path.insert(0, b)


def per_call_ns(fn, number=2_000_000, repeat=7) -> float:
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1e9


def main() -> None:
    import _PyCorv
    import PyCorv

    with tempfile.TemporaryDirectory() as workdir:
        build_reference(workdir)
        import nb_reference

        ours = PyCorv.MJPGOption()
        theirs = nb_reference.MJPGOption()
        flat = _PyCorv.MJPGOption_frameRate_get
        nb_get = nb_reference.frameRate_get
        nb_get_locked = nb_reference.frameRate_get_holding_lock

        rows = [
            ("nanobind function (lock released)", per_call_ns(lambda: nb_get(theirs))),
            ("nanobind function (lock held)", per_call_ns(lambda: nb_get_locked(theirs))),
            ("nanobind property (lock released)", per_call_ns(lambda: theirs.frameRate)),
            ("_PyCorv flat getter on the proxy", per_call_ns(lambda: flat(ours))),
            ("_PyCorv flat getter on the pointer", per_call_ns(lambda: flat(ours.this))),
            ("PyCorv proxy property", per_call_ns(lambda: ours.frameRate)),
            ("empty lambda (loop cost)", per_call_ns(lambda: None)),
        ]
        for name, ns in rows:
            print(f"{name:40s} {ns:7.1f} ns")
        ref = rows[0][1]
        ref_prop = rows[2][1]
        print(f"flat / nanobind function        {rows[3][1] / ref:5.2f}x (goal <= 1.2)")
        print(f"proxy / nanobind property       {rows[5][1] / ref_prop:5.2f}x (goal <= 1.5)")


if __name__ == "__main__":
    main()
