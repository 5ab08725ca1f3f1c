"""Typed enumeration classes: one per enum type of the data tables, five functions
each, values as entry indexes, strict self types and the typed/untyped GetEntry."""
import os
import sys

import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "data"))
import load  # noqa: E402

TYPED = [e.ctype for e in load.typed_enums()]


@pytest.mark.parametrize("ctype", TYPED)
def test_every_typed_class_has_its_five_functions(ctype):
    cls = getattr(PyCorv, f"IEnumerationT_{ctype}")
    assert issubclass(cls, PyCorv.IEnumeration) and issubclass(cls, PyCorv.IEnumReference)
    for f in ("SetValue", "GetValue", "__call__", "GetEntry", "GetCurrentEntry"):
        assert hasattr(m, f"IEnumerationT_{ctype}_{f}")
    assert not hasattr(m, f"new_IEnumerationT_{ctype}") and not hasattr(m, f"delete_IEnumerationT_{ctype}")


def test_messages_name_the_enum_type():
    f = m.IEnumerationT_ExposureModeEnums_SetValue
    assert f.__doc__.startswith("\nIEnumerationT_ExposureModeEnums_SetValue(self, Value, Verify=True)\n")
    with pytest.raises(TypeError) as info:
        f(None, PyCorv.ExposureMode_Timed, 0)
    assert str(info.value) == (
        "Wrong number or type of arguments for overloaded function 'IEnumerationT_ExposureModeEnums_SetValue'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::GenApi::IEnumerationT< ExposureModeEnums >::SetValue(Corvantis::ExposureModeEnums,bool)\n"
        "    Corvantis::GenApi::IEnumerationT< ExposureModeEnums >::SetValue(Corvantis::ExposureModeEnums)\n")
    with pytest.raises(TypeError) as info:
        m.IEnumerationT_ExposureModeEnums_GetEntry(None, "x")
    assert "GetEntry(int64_t const)\n" in str(info.value)
    assert str(info.value).endswith("GetEntry(Corvantis::ExposureModeEnums const)\n")


def test_self_must_be_the_own_type():
    gain = PyCorv.NodeMap()
    with pytest.raises(TypeError, match=r"^in method 'IEnumerationT_ExposureModeEnums___call__', argument 1 of type "
                                        r"'Corvantis::GenApi::IEnumerationT< ExposureModeEnums > \*'$"):
        m.IEnumerationT_ExposureModeEnums___call__(gain)
    with pytest.raises(TypeError, match="overloaded function 'IEnumerationT_ExposureModeEnums_GetValue'"):
        m.IEnumerationT_ExposureModeEnums_GetValue(gain)
    with pytest.raises(ValueError, match="invalid null reference"):
        m.IEnumerationT_ExposureModeEnums___call__(None)


@pytest.fixture
def exposure_mode():
    """The typed ExposureMode node of the first emulated camera, when cameras are built."""
    if not hasattr(m, "System_GetInstance") or not hasattr(m, "_SWIG_CamPtr_ExposureMode_get"):
        pytest.skip("cameras not built")
    system = m.System_GetInstance()
    cams = m._SWIG_SysPtr_GetCameras(system)
    cam = m.CameraList_GetByIndex(cams, 0)
    m._SWIG_CamPtr_Init(cam)
    try:
        yield m._SWIG_CamPtr_ExposureMode_get(cam)
    finally:
        m._SWIG_CamPtr_DeInit(cam)
        del cam
        m.CameraList_Clear(cams)
        m._SWIG_SysPtr_ReleaseInstance(system)


def test_typed_values_are_entry_indexes(exposure_mode):
    e = exposure_mode
    m.IEnumerationT_ExposureModeEnums_SetValue(e, PyCorv.ExposureMode_TriggerWidth)
    assert m.IEnumerationT_ExposureModeEnums_GetValue(e) == PyCorv.ExposureMode_TriggerWidth
    assert m.IEnumerationT_ExposureModeEnums___call__(e) == 1
    assert m.IEnumeration___ref__(e) == "TriggerWidth"           # a typed node is an IEnumeration
    assert m.INode_GetName(e) == "ExposureMode"
    entry = m.IEnumerationT_ExposureModeEnums_GetEntry(e, 1)
    assert m.IEnumEntry_GetSymbolic(entry) == "TriggerWidth"
    assert m.IEnumerationT_ExposureModeEnums_GetEntry(e, 2**40) is None    # untyped, by device value
    with pytest.raises(PyCorv.CorvantisException):
        m.IEnumerationT_ExposureModeEnums_SetValue(e, 7)          # no such entry: the SDK decides
    m.IEnumerationT_ExposureModeEnums_SetValue(e, PyCorv.ExposureMode_Timed, True)
    assert m.IEnumEntry_GetSymbolic(m.IEnumerationT_ExposureModeEnums_GetCurrentEntry(e)) == "Timed"
