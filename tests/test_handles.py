"""Reference-counted handles: the five base/typed handle pairs, their constructors,
validity, comparisons, dereference and the forwarders of the image handle."""
import gc

import numpy as np
import pytest

import _PyCorv
import PyCorv
from PyCorv import _generated as gen

E = PyCorv.CorvantisException

PAIRS = [("_SWIG_SysPtr", "SystemPtr", "ISystem"), ("_SWIG_IFacePtr", "InterfacePtr", "IInterface"),
         ("_SWIG_CamPtr", "CameraPtr", "Camera,ICameraBase"), ("_SWIG_ImgPtr", "ImagePtr", "IImage"),
         ("_SWIG_LogPtr", "LoggingEventDataPtr", "LoggingEventData")]


def fn(name):
    return getattr(_PyCorv, name)


def image():
    return PyCorv.Image.Create(3, 2, 0, 0, PyCorv.PixelFormat_Mono8, np.arange(6, dtype=np.uint8))


@pytest.mark.parametrize("base, typed, pointee", PAIRS)
@pytest.mark.parametrize("arg", [(), (0,), (5,), (-7,), (2 ** 40,)])
def test_typed_constructors_make_empty_handles(base, typed, pointee, arg):
    h = getattr(PyCorv, typed)(*arg)
    assert isinstance(h, getattr(gen, base))
    assert not h.IsValid() and not h and fn(base + "___nonzero__")(h) is False
    assert h.get() is None
    with pytest.raises(E):
        h.__deref__()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_HANDLE
    assert h == 0 and not (h != 0)
    assert not (h == 3) and not (h == 2 ** 40) and h != 2 ** 40  # only null compares equal


@pytest.mark.parametrize("base, typed, pointee", PAIRS)
@pytest.mark.parametrize("arg", [None, "s", 2 ** 70, 1.0])
def test_typed_constructor_overload_error(base, typed, pointee, arg):
    with pytest.raises(TypeError) as ei:
        fn("new_" + typed)(arg)
    assert str(ei.value) == (
        f"Wrong number or type of arguments for overloaded function 'new_{typed}'.\n"
        "  Possible C/C++ prototypes are:\n"
        f"    Corvantis::{typed}::{typed}()\n"
        f"    Corvantis::{typed}::{typed}(int const)\n"
        f"    Corvantis::{typed}::{typed}(long const)\n"
        f"    Corvantis::{typed}::{typed}(std::nullptr_t const)\n")


@pytest.mark.parametrize("base, typed, pointee", PAIRS)
def test_base_handles(base, typed, pointee):
    empty = fn("new_" + base)()
    assert not fn(base + "_IsValid")(empty)
    copy = fn("new_" + base)(getattr(PyCorv, typed)())  # a typed handle passes as its base
    assert not fn(base + "_IsValid")(copy)
    with pytest.raises(TypeError) as ei:
        fn("new_" + base)(None)
    assert f"    Corvantis::BasePtr< {pointee} >::BasePtr()\n" in str(ei.value)
    # the base handle is refused where the typed one is required
    with pytest.raises(TypeError, match=f"in method 'delete_{typed}', argument 1 of type 'Corvantis::{typed} \\*'"):
        fn("delete_" + typed)(empty)
    with pytest.raises(TypeError, match=f"argument 1 of type 'Corvantis::BasePtr< {pointee} > const \\*'"):
        fn(base + "_IsValid")(PyCorv.PNGOption())


@pytest.mark.parametrize("other", [None, "text", 2.5, 2 ** 70, "record"])
def test_comparisons_fall_back(other):
    if other == "record":
        other = PyCorv.PNGOption()
    h = PyCorv.ImagePtr()
    assert _PyCorv._SWIG_ImgPtr___eq__(h, other) is NotImplemented
    assert _PyCorv._SWIG_ImgPtr___ne__(h, other) is NotImplemented
    assert (h == other) is (other is h)
    assert _PyCorv._SWIG_ImgPtr___eq__(h) is NotImplemented


def test_equality_compares_pointees():
    a, b = image(), image()
    a2 = PyCorv.ImagePtr()
    assert a != a2 and a2 != a
    same = _PyCorv.new__SWIG_ImgPtr(a)  # shares the pointee
    assert _PyCorv._SWIG_ImgPtr___eq__(same, a) and a == same and not (a != same)
    assert a != b and not (a == b)
    assert a != 0 and not (a == 0)
    assert bool(a) and a.IsValid() and a.get() is not None and a.__deref__().GetWidth() == 3
    assert PyCorv.ImagePtr() == PyCorv.ImagePtr()


def test_handles_keep_the_pointee_alive():
    a = image()
    copy = _PyCorv.new__SWIG_ImgPtr(a)
    del a
    gc.collect()
    assert _PyCorv._SWIG_ImgPtr_GetWidth(copy) == 3
    assert np.array_equal(_PyCorv._SWIG_ImgPtr_GetNDArray(copy), [[0, 1, 2], [3, 4, 5]])


def test_delete_disowns():
    a = image()
    this = a.this
    _PyCorv.delete_ImagePtr(a)
    assert not this.own()
    _PyCorv.delete_ImagePtr(a)  # nothing left: not freed twice
    with pytest.raises(ValueError, match="invalid null reference"):
        a.GetWidth()


def test_forwarders():
    img = image()
    base = _PyCorv.new__SWIG_ImgPtr(img)
    for h in (img, base):
        assert _PyCorv._SWIG_ImgPtr_GetHeight(h) == 2
        assert _PyCorv._SWIG_ImgPtr_GetPixelFormatName(h) == "Mono8"
    _PyCorv._SWIG_ImgPtr_ResetImage(base, 1, 1, 0, 0, PyCorv.PixelFormat_Mono8)
    assert img.GetWidth() == 1  # both handles reach the same image
    with pytest.raises(TypeError) as ei:
        _PyCorv._SWIG_ImgPtr_GetWidth(PyCorv.CameraPtr())
    assert str(ei.value) == "in method '_SWIG_ImgPtr_GetWidth', argument 1 of type 'Corvantis::BasePtr< IImage > const *'"
    with pytest.raises(TypeError, match="argument 1 of type 'Corvantis::BasePtr< IImage > \\*'"):
        _PyCorv._SWIG_ImgPtr_Release(3)


@pytest.mark.parametrize("call", [lambda h: h.GetWidth(), lambda h: h.Release(), lambda h: h.Save("x.png"),
                                  lambda h: h.GetNDArray(), lambda h: h.GetData(),
                                  lambda h: h.DeepCopy(PyCorv.ImagePtr()),
                                  lambda h: h.ResetImage(1, 1, 0, 0, 0, np.zeros(1, np.uint8))])
def test_empty_handle_raises_the_sdk_error(call):
    E.errorcode = 0
    with pytest.raises(E) as ei:
        call(PyCorv.ImagePtr())
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_HANDLE
    assert E.message and E.fullmessage == str(ei.value)
