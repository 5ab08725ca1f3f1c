"""Image data as numpy arrays: GetNDArray (element type, shape and strides from the pixel
format) and GetData (flat), on image handles and on borrowed IImage pointers."""
import struct
import zlib

import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException
RNG = np.random.default_rng(3)


def image(fmt, w, h, data):
    return PyCorv.Image.Create(w, h, 0, 0, getattr(PyCorv, "PixelFormat_" + fmt), np.ascontiguousarray(data))


@pytest.mark.parametrize("fmt, dtype, channels", [
    ("Mono8", np.uint8, 1), ("Mono8s", np.int8, 1), ("Mono10", np.uint16, 1), ("Mono12", np.uint16, 1),
    ("Mono14", np.uint16, 1), ("Mono16", np.uint16, 1), ("BayerGB12", np.uint16, 1), ("Raw8", np.uint8, 1),
    ("BGR8", np.uint8, 3), ("RGB12", np.uint16, 3), ("RGBa8", np.uint8, 4), ("BGRa16", np.uint16, 4),
    ("YUV8_UYV", np.uint8, 3), ("YCbCr709_10_CbYCr", np.uint16, 3), ("R16", np.uint16, 1),
])
def test_element_type_shape_strides_and_values(fmt, dtype, channels):
    shape = (48, 64) if channels == 1 else (48, 64, channels)
    data = RNG.integers(np.iinfo(dtype).min, np.iinfo(dtype).max, shape, endpoint=True).astype(dtype)
    img = image(fmt, 64, 48, data)
    for arr in (img.GetNDArray(), _PyCorv.IImage_GetNDArray(img.get()),
                _PyCorv._SWIG_ImgPtr_GetNDArray(_PyCorv.new__SWIG_ImgPtr(img))):
        assert type(arr) is np.ndarray and arr.dtype == dtype and arr.shape == shape
        esize = np.dtype(dtype).itemsize
        assert arr.strides == (64 * channels * esize, channels * esize, esize)[:arr.ndim]
        assert np.array_equal(arr, data)
        assert arr.flags.c_contiguous and arr.flags.owndata is False and not arr.flags.writeable


def test_common_camera_sizes():
    assert image("Mono8", 640, 480, np.zeros((480, 640), np.uint8)).GetNDArray().shape == (480, 640)
    assert image("BGR8", 640, 480, np.zeros((480, 640, 3), np.uint8)).GetNDArray().shape == (480, 640, 3)
    assert image("Mono16", 640, 480, np.zeros((480, 640), np.uint16)).GetNDArray().dtype == np.uint16


def test_arrays_are_read_only_copies():
    data = RNG.integers(0, 256, (4, 6), dtype=np.uint8)
    img = image("Mono8", 6, 4, data)
    arr, flat = img.GetNDArray(), img.GetData()
    for a in (arr, flat):
        with pytest.raises(ValueError, match="read-only"):
            a[0] = 1
    img.ResetImage(2, 2, 0, 0, PyCorv.PixelFormat_Mono16)  # the arrays keep the old pixels
    del img
    assert np.array_equal(arr, data) and np.array_equal(flat, data.ravel())


@pytest.mark.parametrize("fmt", ["Mono12Packed", "Polarized8", "Mono10p", "RGB8_Planar", "YCbCr422_8", "Mono16s",
                                 "Mono32f", "Coord3D_A8", "Confidence8", "BiColorRGBG8", "SCF1WBWG8",
                                 "JPEGMono8", "YCbCr601_12_CbYCr", "UNKNOWN_PIXELFORMAT"])
def test_unsupported_formats_are_refused(fmt):
    img = PyCorv.Image.Create()
    img.ResetImage(4, 2, 0, 0, getattr(PyCorv, fmt if fmt.startswith("UNKNOWN") else "PixelFormat_" + fmt))
    with pytest.raises(E) as ei:
        img.GetNDArray()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_NOT_IMPLEMENTED
    assert E.message == ("The current pixel format is not supported. Please convert the image to a "
                         "supported format.")
    assert "Corvantis_IImage_GetNDArray" in E.fullmessage
    assert str(ei.value) == E.fullmessage


@pytest.mark.parametrize("fmt, w, dtype, length", [
    ("Mono12p", 8, np.uint8, 12), ("Mono16", 8, np.uint16, 8), ("Mono32f", 8, np.float32, 8),
    ("Mono16s", 8, np.uint8, 16), ("RGB10p32", 3, np.uint8, 12), ("Mono8s", 8, np.int8, 8),
    ("YCbCr422_8", 8, np.uint8, 16), ("UNKNOWN_PIXELFORMAT", 8, np.uint8, 0),
])
def test_get_data_is_flat(fmt, w, dtype, length):
    img = PyCorv.Image.Create()
    img.ResetImage(w, 1, 0, 0, getattr(PyCorv, fmt if fmt.startswith("UNKNOWN") else "PixelFormat_" + fmt))
    for d in (img.GetData(), _PyCorv.IImage_GetData(img.get())):
        assert d.dtype == dtype and d.shape == (length,) and d.strides == (np.dtype(dtype).itemsize,)
        assert length * d.itemsize == img.GetImageSize()
    with pytest.raises(TypeError, match="overloaded function 'IImage_GetData'"):
        _PyCorv.IImage_GetData(img.get(), 1)


def test_float_values():
    data = RNG.random((3, 5), dtype=np.float32)
    img = image("Mono32f", 5, 3, data.view(np.uint8))
    assert np.array_equal(img.GetData(), data.ravel())


def test_empty_images():
    img = PyCorv.Image.Create()
    img.ResetImage(0, 0, 0, 0, PyCorv.PixelFormat_Mono8)
    assert img.GetNDArray().shape == (0, 0)
    assert img.GetData().shape == (0,)
    img.ResetImage(0, 5, 0, 0, PyCorv.PixelFormat_RGB8)
    assert img.GetNDArray().shape == (5, 0, 3)


def test_padded_rows_keep_the_stride(tmp_path):
    # an SI file of a 5 x 3 Mono16 image whose rows carry 6 bytes of padding
    w, h, pad = 5, 3, 6
    stride = w * 2 + pad
    rows = RNG.integers(0, 65536, (h, w), dtype=np.uint16)
    payload = b"".join(r.tobytes() + b"\xee" * pad for r in rows)
    head = b"CVSI" + struct.pack("<HHII6Q4QII", 1, 128, PyCorv.PixelFormat_Mono16,
                                 PyCorv.CORVANTIS_TLPAYLOAD_TYPE_IMAGE, w, h, 0, 0, pad, 0,
                                 len(payload), len(payload), 0, 0, zlib.crc32(payload), 0)
    (tmp_path / "p.si").write_bytes(head.ljust(128, b"\0") + payload)
    img = PyCorv.Image.Load(str(tmp_path / "p.si"))
    assert (img.GetStride(), img.GetXPadding(), img.GetImageSize()) == (stride, pad, stride * h)
    arr = img.GetNDArray()
    assert arr.strides == (stride, 2) and not arr.flags.c_contiguous
    assert np.array_equal(arr, rows)
    assert img.CheckCRC()


def test_wrong_self():
    with pytest.raises(TypeError, match="in method 'IImage_GetNDArray', argument 1 of type 'Corvantis::IImage \\*'"):
        _PyCorv.IImage_GetNDArray(PyCorv.PNGOption())
    with pytest.raises(TypeError, match="argument 1 of type 'Corvantis::BasePtr< IImage > \\*'"):
        _PyCorv._SWIG_ImgPtr_GetNDArray(PyCorv.CameraPtr())
    with pytest.raises(ValueError, match="invalid null reference"):
        _PyCorv.IImage_GetNDArray(None)
    with pytest.raises(E):
        PyCorv.ImagePtr().GetNDArray()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_HANDLE
