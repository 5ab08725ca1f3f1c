"""Python subclasses of CameraList, InterfaceList, ImageList, ImageProcessor and PointCloud are
directors: SDK code that
holds them reaches the Python overrides, an override may call the SDK implementation, and a
misbehaving override comes back as a Python exception."""
import numpy as np
import pytest

import _PyCorv
import PyCorv

PF = PyCorv


def mono(v=0, w=4, h=3):
    return PyCorv.Image.Create(w, h, 0, 0, PF.PixelFormat_Mono8, np.full((h, w), v, np.uint8))


class CountingList(PyCorv.ImageList):
    def __init__(self, *args):
        super().__init__(*args)
        self.calls = []

    def GetSize(self):
        self.calls.append("GetSize")
        return 0


def test_image_list_override_seen_by_sdk():
    lst = CountingList()
    lst.Add(mono())
    # the interface form calls virtually: the override answers
    assert _PyCorv.IImageList_GetSize(lst) == 0 and len(lst.calls) == 1
    # methods not overridden keep the SDK behaviour, also through the interface
    assert _PyCorv.IImageList_GetByIndex(lst, 0).GetWidth() == 4
    # a plain list is no director
    plain = PyCorv.ImageList()
    plain.Add(mono())
    assert _PyCorv.IImageList_GetSize(plain) == 1


def test_override_calling_the_base_does_not_recurse():
    class Extending(PyCorv.ImageList):
        def GetSize(self):
            return PyCorv.ImageList.GetSize(self) + 100

    lst = Extending()
    lst.Add(mono())
    assert _PyCorv.IImageList_GetSize(lst) == 101


def test_director_copy_form():
    src = PyCorv.ImageList()
    src.Add(mono())
    src.Add(mono())
    lst = CountingList(src)
    assert PyCorv.ImageList.GetSize(lst) == 2 and _PyCorv.IImageList_GetSize(lst) == 0
    with pytest.raises(TypeError, match="new_ImageList"):
        CountingList(None)


class RecordingProcessor(PyCorv.ImageProcessor):
    def __init__(self):
        super().__init__()
        self.seen = []

    def Convert(self, *args):
        self.seen.append(tuple(type(a).__name__ for a in args))
        return PyCorv.ImageProcessor.Convert(self, *args)


def test_processor_convert_forms_reach_the_override():
    p = RecordingProcessor()
    img = mono(7)
    out = _PyCorv.IImageProcessor_Convert(p, img, PF.PixelFormat_Mono16)
    assert out.GetPixelFormat() == PF.PixelFormat_Mono16
    dest = PyCorv.ImagePtr() if hasattr(PyCorv, "ImagePtr") else PyCorv.Image.Create()
    assert _PyCorv.IImageProcessor_Convert(p, img, dest, PF.PixelFormat_Mono16) is None
    assert dest.GetPixelFormat() == PF.PixelFormat_Mono16
    lst = PyCorv.ImageList()
    lst.Add(img)
    _PyCorv.IImageProcessor_Convert(p, lst, PF.PixelFormat_Mono16)
    # (the SDK's list form may convert the list's image through the virtual Convert again)
    assert [len(s) for s in p.seen[:3]] == [2, 3, 2]
    assert ("ImageList", "int") in p.seen[2:]


@pytest.mark.parametrize("result, text", [
    ("raise", "SWIG director method error. In method 'GetNumDecompressionThreads'"),
    ("wrong", "SWIG director type mismatch in output value of type 'unsigned int'"),
])
def test_misbehaving_overrides_raise(result, text):
    class Bad(PyCorv.ImageProcessor):
        def GetNumDecompressionThreads(self):
            if result == "raise":
                raise ValueError("boom")
            return "four"

    with pytest.raises((RuntimeError, TypeError), match=text):
        _PyCorv.IImageProcessor_GetNumDecompressionThreads(Bad())


def test_handle_result_type_is_checked():
    class Wrong(PyCorv.ImageList):
        def GetByIndex(self, index):
            return PyCorv.ImageList()  # not an ImagePtr

    lst = Wrong()
    with pytest.raises(TypeError, match="output value of type 'Corvantis::ImagePtr'"):
        _PyCorv.IImageList_GetByIndex(lst, 0)


def test_point_cloud_override_and_protected_data():
    class Cloud(PyCorv.PointCloud):
        def __init__(self):
            super().__init__()
            self.added = []

        def AddPoint(self, point):
            self.added.append((point.x, point.y, point.z))
            PyCorv.PointCloud.AddPoint(self, point)

        def GetNumPoints(self):
            return PyCorv.PointCloud.GetNumPoints(self) * 10

    c = Cloud()
    p = PyCorv.Stereo3DPoint()
    p.x, p.y, p.z = 1.0, 2.0, 3.0
    _PyCorv.IPointCloud_AddPoint(c, p)
    assert c.added == [(1.0, 2.0, 3.0)]
    assert _PyCorv.IPointCloud_GetNumPoints(c) == 10
    assert _PyCorv.IPointCloud_GetPoint(c, 0).z == 3.0
    with pytest.raises(RuntimeError, match="accessing protected member GetPointCloudData"):
        c.GetPointCloudData()
    with pytest.raises(RuntimeError, match="accessing protected member GetPointCloudData"):
        PyCorv.PointCloud().GetPointCloudData()


def test_disowned_director_lives_with_the_sdk():
    lst = CountingList()
    assert lst.thisown
    lst.__disown__()
    assert not lst.thisown


@pytest.mark.parametrize("kind, other", [("Camera", "Interface"), ("Interface", "Camera")])
def test_system_lists_reach_their_overrides(kind, other):
    system = PyCorv.System.GetInstance()
    real = getattr(system, f"Get{kind}s")()

    class OnlySize(getattr(PyCorv, f"{kind}List")):
        def GetSize(self):
            return 0

    class WrongHandle(getattr(PyCorv, f"{kind}List")):
        def GetByIndex(self, index):
            return getattr(system, f"Get{other}s")().GetByIndex(0)

    size = getattr(_PyCorv, f"I{kind}List_GetSize")
    by_index = getattr(_PyCorv, f"I{kind}List_GetByIndex")
    lst = OnlySize(real)  # copy form: a director over a copy of the SDK list
    assert size(lst) == 0 and size(real) == real.GetSize() > 0
    assert by_index(lst, 0) == real.GetByIndex(0)  # not overridden: the SDK's
    with pytest.raises(TypeError, match=f"output value of type 'Corvantis::{kind}Ptr'"):
        by_index(WrongHandle(real), 0)
    del lst, real
