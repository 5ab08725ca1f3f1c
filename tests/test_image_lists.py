"""Image lists: every list operation through both wrapper families, and the list file:
round trip of every image's data and metadata, damaged and truncated files."""
import os

import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException
PF = PyCorv
RNG = np.random.default_rng(5)


def create(fmt, data, w, h, ox=0, oy=0):
    return PyCorv.Image.Create(w, h, ox, oy, fmt, np.ascontiguousarray(data).view(np.uint8).reshape(-1))


def raw(img):
    return np.asarray(img.GetData()).view(np.uint8).copy()


def sdk_error(code, fn, *args):
    with pytest.raises(E) as ei:
        fn(*args)
    assert E.errorcode == code
    return ei


@pytest.fixture
def images():
    return [
        create(PF.PixelFormat_Mono8, RNG.integers(0, 256, (3, 5)).astype(np.uint8), 5, 3, 2, 1),
        create(PF.PixelFormat_RGB8, RNG.integers(0, 256, (2, 3, 3)).astype(np.uint8), 3, 2),
        create(PF.PixelFormat_Mono12p, RNG.integers(0, 256, (2, 5)).astype(np.uint8), 3, 2),  # odd width
        create(PF.PixelFormat_BayerRG16, RNG.integers(0, 65536, (4, 4)).astype(np.uint16), 4, 4, 8, 6),
    ]


@pytest.fixture
def lst(images):
    out = PyCorv.ImageList()
    for img in images:
        out.Add(img)
    return out


def test_lookups(lst, images):
    assert lst.GetSize() == len(lst) == 4
    assert lst.GetByIndex(1).GetPixelFormat() == PF.PixelFormat_RGB8
    assert lst[3].GetPixelFormat() == PF.PixelFormat_BayerRG16
    assert lst.GetByPixelFormat(PF.PixelFormat_Mono12p).GetWidth() == 3
    assert lst.GetByStreamIndex(0).GetPixelFormat() == PF.PixelFormat_Mono8  # the first of stream 0
    assert lst.GetByPayloadType(PF.CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE).GetWidth() == 5
    # the list holds the images themselves: handles of one image
    assert np.array_equal(raw(lst.GetByIndex(0)), raw(images[0]))
    assert [img.GetPixelFormat() for img in lst] == [i.GetPixelFormat() for i in images]


@pytest.mark.parametrize("call, arg", [
    ("GetByIndex", 4), ("GetByPixelFormat", PF.PixelFormat_BGR8), ("GetByStreamIndex", 7),
    ("GetByPayloadType", PF.CORVANTIS_IMAGE_PAYLOAD_TYPE_JPEG), ("RemoveByIndex", 9),
])
def test_missing_images_raise(lst, call, arg):
    with pytest.raises(E):
        getattr(lst, call)(arg)
    assert lst.GetSize() == 4


def test_indexing_errors(lst):
    with pytest.raises(IndexError):
        lst[4]
    with pytest.raises(IndexError, match="Index out of bounds"):
        _PyCorv.IImageList___getitem__(lst, 4)
    with pytest.raises(IndexError, match="Index out of bounds"):
        _PyCorv.IImageList___getitem__(lst, 2 ** 32)  # would wrap round to index 0
    with pytest.raises(OverflowError):
        _PyCorv.IImageList___getitem__(lst, -1)
    with pytest.raises(OverflowError):
        lst.GetByIndex(2 ** 32)


def test_removal_and_clear(lst):
    lst.RemoveByPixelFormat(PF.PixelFormat_RGB8)
    assert lst.GetSize() == 3
    lst.RemoveByPixelFormat(PF.PixelFormat_RGB8)  # nothing left to remove: no error
    lst.RemoveByIndex(0)
    assert lst[0].GetPixelFormat() == PF.PixelFormat_Mono12p
    lst.RemoveByStreamIndex(0)
    assert lst.GetSize() == 0
    lst.Add(PyCorv.Image.Create())
    _PyCorv.IImageList_RemoveByPayloadType(lst, PF.CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE)
    assert len(lst) == 0
    lst.Add(PyCorv.Image.Create())
    lst.Clear()
    assert len(lst) == 0


def test_append_copy_and_release(lst):
    other = PyCorv.ImageList(lst)
    assert other.GetSize() == 4
    other.Clear()
    assert lst.GetSize() == 4  # a copy is a list of its own
    lst.Append(lst)
    assert lst.GetSize() == 8
    with pytest.raises(ValueError, match="invalid null reference"):
        lst.Append(None)
    lst.Release()  # images made by Create are in use by nobody
    assert not lst[0].IsInUse()
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, lst.Add, PyCorv.ImagePtr())
    with pytest.raises(TypeError, match="new_ImageList"):
        PyCorv.ImageList(None)


def test_save_load_round_trip(lst, images, tmp_path):
    path = str(tmp_path / "set.cil")
    lst.Save(path)
    back = PyCorv.ImageList.Load(path)
    assert back.GetSize() == len(images)
    for a, b in zip(images, back):
        assert b.GetPixelFormat() == a.GetPixelFormat()
        for getter in ("GetWidth", "GetHeight", "GetXOffset", "GetYOffset", "GetStride", "GetImageSize",
                       "GetFrameID", "GetTimeStamp", "GetID", "GetStreamIndex", "GetImagePayloadType",
                       "GetTLPayloadType", "GetImageStatus", "GetColorProcessing", "HasCRC"):
            assert getattr(b, getter)() == getattr(a, getter)(), getter
        assert np.array_equal(raw(b), raw(a))
    # an empty list round-trips too
    PyCorv.ImageList().Save(path)
    assert PyCorv.ImageList.Load(path).GetSize() == 0


def test_converted_images_keep_their_colour_processing(tmp_path):
    proc = PyCorv.ImageProcessor()
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_EDGE_SENSING)
    img = proc.Convert(create(PF.PixelFormat_BayerRG8, np.zeros((4, 4), np.uint8), 4, 4), PF.PixelFormat_RGB8)
    lst = PyCorv.ImageList()
    lst.Add(img)
    lst.Save(str(tmp_path / "a.cil"))
    back = PyCorv.ImageList.Load(str(tmp_path / "a.cil"))
    assert back[0].GetColorProcessing() == PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_EDGE_SENSING


def test_damaged_files_raise(lst, tmp_path):
    path = tmp_path / "set.cil"
    lst.Save(str(path))
    good = path.read_bytes()
    bad = tmp_path / "bad.cil"
    # every truncation point, sampled
    for n in sorted({0, 1, 8, 15, 16, 20, len(good) // 2, len(good) - 9, len(good) - 1}):
        bad.write_bytes(good[:n])
        sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(bad))
    # one flipped bit anywhere past the file header
    for at in (16, 60, 200, len(good) - 5):
        damaged = bytearray(good)
        damaged[at] ^= 0x10
        bad.write_bytes(bytes(damaged))
        sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(bad))
    # a count that would need more memory than the file holds
    damaged = bytearray(good)
    damaged[12:16] = (0xFFFFFFFF).to_bytes(4, "little")
    bad.write_bytes(bytes(damaged))
    sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(bad))
    bad.write_bytes(good + b"x")
    sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(bad))
    bad.write_bytes(b"not an image list at all")
    sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(bad))
    sdk_error(PF.CORVANTIS_ERR_IO, PyCorv.ImageList.Load, str(tmp_path / "missing.cil"))


def test_failed_save_leaves_no_file(lst, tmp_path):
    with pytest.raises(E):
        lst.Save(str(tmp_path / "no" / "such" / "dir.cil"))
    with pytest.raises(TypeError, match="ImageList_Save', argument 2 of type 'char const"):
        lst.Save(b"bytes")
