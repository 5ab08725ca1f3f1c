"""The wrapper calling convention, seen through the first record families."""
import pytest

_PyCorv = pytest.importorskip("_PyCorv")
gen = pytest.importorskip("PyCorv._generated")


@pytest.fixture
def mjpg():
    return gen.MJPGOption()


# ---------------------------------------------------------------- unpacking
def test_unpack_count_message(mjpg):
    with pytest.raises(TypeError, match=r"^MJPGOption_frameRate_set expected 2 arguments, got 1$"):
        _PyCorv.MJPGOption_frameRate_set(mjpg)


def test_one_object_function_with_three_arguments(mjpg):
    with pytest.raises(TypeError, match="exactly one argument"):
        _PyCorv.MJPGOption_frameRate_get(mjpg, 1, 2)


# ---------------------------------------------------------------- conversion codes
@pytest.mark.parametrize("func, value, exc, ctype", [
    ("MJPGOption_quality_set", -1, OverflowError, "unsigned int"),
    ("MJPGOption_quality_set", 2**32, OverflowError, "unsigned int"),
    ("MJPGOption_quality_set", 1.0, TypeError, "unsigned int"),
    ("MJPGOption_frameRate_set", 1e39, OverflowError, "float"),
    ("MJPGOption_frameRate_set", "1", TypeError, "float"),
    ("PNGOption_interlaced_set", 1, TypeError, "bool"),
])
def test_argument_errors(func, value, exc, ctype):
    cls = gen.MJPGOption if func.startswith("MJPG") else gen.PNGOption
    with pytest.raises(exc) as e:
        getattr(_PyCorv, func)(cls(), value)
    assert str(e.value) == f"in method '{func}', argument 2 of type '{ctype}'"


@pytest.mark.parametrize("value", [float("inf"), True])
def test_accepted_edge_values(value):
    o = gen.MJPGOption()
    o.frameRate = value
    assert o.frameRate == float(value)


def test_wrong_wrapped_type_for_self():
    with pytest.raises(TypeError, match=r"^in method 'MJPGOption_frameRate_get', argument 1 of type "
                                        r"'Corvantis::Video::MJPGOption \*'$"):
        _PyCorv.MJPGOption_frameRate_get(gen.PNGOption())


# ---------------------------------------------------------------- null references
def test_getter_with_none_self_raises():
    with pytest.raises(ValueError, match=r"^invalid null reference in method 'MJPGOption_frameRate_get', "
                                         r"argument 1 of type 'Corvantis::Video::MJPGOption \*'$"):
        _PyCorv.MJPGOption_frameRate_get(None)


def test_setter_with_none_self_is_a_no_op():
    assert _PyCorv.MJPGOption_frameRate_set(None, 2.0) is None


def test_array_member():
    a, b = gen.PNGOption(), gen.PNGOption()
    with pytest.raises(ValueError, match=r"^invalid null reference in variable 'reserved' "
                                         r"of type 'unsigned int \[16\]'$"):
        a.reserved = None
    p = b.reserved
    assert "unsigned int *" in repr(p)
    a.reserved = p                           # copies the 16 words
    assert int(a.reserved) != int(p)         # a's own storage, not b's


def test_class_member_is_borrowed_and_refuses_none():
    pt = gen.Stereo3DPoint()
    px = pt.pixel
    assert isinstance(px, gen.ImagePixel) and not px.thisown
    px.u = 7
    assert pt.pixel.u == 7
    with pytest.raises(ValueError, match="invalid null reference"):
        pt.pixel = None


# ---------------------------------------------------------------- ownership
def test_constructor_owns_and_delete_disowns():
    raw = _PyCorv.new_MJPGOption()
    assert type(raw).__name__ == "SwigPyObject" and raw.own()
    assert _PyCorv.delete_MJPGOption(raw) is None
    assert not raw.own()


def test_proxy_registration_and_properties(mjpg):
    assert mjpg.thisown
    assert mjpg.frameRate == pytest.approx(15.0)
    mjpg.quality = 90
    assert _PyCorv.MJPGOption_quality_get(mjpg) == 90
    assert "MJPGOption; proxy of" in repr(mjpg)
    assert gen.MJPGOption.__swig_destroy__ is _PyCorv.delete_MJPGOption


# ---------------------------------------------------------------- overloads
def test_overload_dispatch_and_messages():
    assert gen.ESignClass.ToString(_PyCorv.Signed) == "Signed"
    head = ("Wrong number or type of arguments for overloaded function 'ESignClass_ToString'.\n"
            "  Possible C/C++ prototypes are:\n")
    with pytest.raises(TypeError) as e:
        _PyCorv.ESignClass_ToString("Signed")
    assert str(e.value).startswith(head)
    with pytest.raises(TypeError) as e:
        _PyCorv.ESignClass_ToString(1, 2, 3)
    assert str(e.value).startswith("ESignClass_ToString expected at most 2 arguments, got 3"
                                   "\nAdditional information:\n" + head)


# ---------------------------------------------------------------- docstrings
@pytest.mark.parametrize("func, doc", [
    ("MJPGOption_frameRate_get", "MJPGOption_frameRate_get(self) -> float"),
    ("MJPGOption_frameRate_set",
     "\nMJPGOption_frameRate_set(self, frameRate)\n\nParameters\n----------\nframeRate: float\n\n"),
    ("delete_MJPGOption", "delete_MJPGOption(self)"),
    ("new_MJPGOption", "new_MJPGOption() -> MJPGOption"),
])
def test_docstrings(func, doc):
    assert getattr(_PyCorv, func).__doc__ == doc
