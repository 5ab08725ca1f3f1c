"""Image objects: creation from scratch and from arrays, properties, copies, the image data
argument checks, and image files written and read through the codecs (checked with
Pillow, which must open every file written)."""
import os
import struct
import zlib

import numpy as np
import pytest

import _PyCorv
import PyCorv

Image = pytest.importorskip("PIL.Image")

E = PyCorv.CorvantisException
RNG = np.random.default_rng(7)


def create(fmt, data, w=None, h=None):
    data = np.ascontiguousarray(data)
    h = data.shape[0] if h is None else h
    w = data.shape[1] if w is None else w
    return PyCorv.Image.Create(w, h, 0, 0, fmt, data)


def rand(shape, bits=8):
    dtype = np.uint8 if bits <= 8 else np.uint16
    return RNG.integers(0, 1 << bits, shape).astype(dtype)


def sdk_error(code, fn, *args):
    with pytest.raises(E) as ei:
        fn(*args)
    assert E.errorcode == code
    return ei


# ---------------------------------------------------------------- creation and properties

def test_empty_image():
    img = PyCorv.Image.Create()
    assert isinstance(img, PyCorv.ImagePtr) and img.IsValid()
    assert (img.GetWidth(), img.GetHeight(), img.GetImageSize()) == (0, 0, 0)
    assert img.GetPixelFormat() == PyCorv.UNKNOWN_PIXELFORMAT
    assert not img.IsInUse()
    img.Release()  # not a stream image: nothing happens


@pytest.mark.parametrize("fmt, w, h, bpp, ch, stride, int_type, name, pfnc", [
    ("Mono8", 640, 480, 8, 1, 640, "UINT8", "Mono8", 0x01080001),
    ("Mono12", 33, 5, 16, 1, 66, "UINT12", "Mono12", 0x01100005),
    ("Mono12p", 33, 5, 12, 1, 50, "UINT12p", "Mono12p", 0x010C0047),
    ("Mono10Packed", 3, 2, 12, 1, 5, "UINT10P", "Mono10Packed", 0x010C0004),
    ("BGRa8", 10, 4, 32, 4, 40, "UINT8", "BGRa8", 0x02200017),
    ("RGB16", 10, 4, 48, 3, 60, "UINT16", "RGB16", 0x02300033),
    ("YCbCr422_8", 10, 4, 16, 3, 20, "UINT8", "YCbCr422_8", 0x0210003B),
    ("Mono32f", 7, 3, 32, 1, 28, "FLOAT32", "Mono32f", None),
    ("Polarized8", 8, 8, 8, 1, 8, "UINT8", "Polarized8", None),
])
def test_geometry_and_format_properties(fmt, w, h, bpp, ch, stride, int_type, name, pfnc):
    img = PyCorv.Image.Create()
    img.ResetImage(w, h, 3, 4, getattr(PyCorv, "PixelFormat_" + fmt))
    assert (img.GetWidth(), img.GetHeight(), img.GetXOffset(), img.GetYOffset()) == (w, h, 3, 4)
    assert (img.GetBitsPerPixel(), img.GetNumChannels(), img.GetStride()) == (bpp, ch, stride)
    assert img.GetImageSize() == stride * h == img.GetValidPayloadSize() <= img.GetBufferSize()
    assert (img.GetXPadding(), img.GetYPadding()) == (0, 0)
    assert img.GetPixelFormatIntType() == getattr(PyCorv, "CORVANTIS_INT_TYPE_" + int_type)
    assert img.GetPixelFormatName() == name
    if pfnc is None:
        assert img.GetTLPixelFormat() == 0
        assert img.GetTLPixelFormatNamespace() == PyCorv.CORVANTIS_TLPIXELFORMAT_NAMESPACE_UNKNOWN
    else:
        assert img.GetTLPixelFormat() == pfnc
        assert img.GetTLPixelFormatNamespace() == PyCorv.CORVANTIS_TLPIXELFORMAT_NAMESPACE_PFNC_32BIT
    assert not img.GetData().any()  # reset without data: zero pixels
    assert img.GetTLPayloadType() == img.GetPayloadType() == PyCorv.CORVANTIS_TLPAYLOAD_TYPE_IMAGE
    assert img.GetImagePayloadType() == PyCorv.CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE
    assert img.GetImageStatus() == PyCorv.CORVANTIS_IMAGE_STATUS_NO_ERROR
    assert not (img.IsIncomplete() or img.IsCompressed() or img.HasCRC() or img.HasChunkData())
    assert (img.GetFrameID(), img.GetTimeStamp(), img.GetID(), img.GetChunkLayoutId()) == (0, 0, 0, 0)
    assert img.GetColorProcessing() == PyCorv.CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE


@pytest.mark.parametrize("fmt, lo, hi", [("Mono8", 0, 255), ("Mono12", 0, 4095), ("Mono8s", -128, 127),
                                         ("Mono16s", -32768, 32767), ("Mono10p", 0, 1023)])
def test_data_absolute_range(fmt, lo, hi):
    img = PyCorv.Image.Create()
    img.ResetImage(1, 1, 0, 0, getattr(PyCorv, "PixelFormat_" + fmt))
    assert (img.GetDataAbsoluteMin(), img.GetDataAbsoluteMax()) == (lo, hi)


def test_unknown_pixel_format_is_refused():
    img = PyCorv.Image.Create()
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, img.ResetImage, 2, 2, 0, 0, 9999)
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, PyCorv.Image.Create, 2, 2, 0, 0, 9999, np.zeros(4, np.uint8))


def test_create_from_array_copies_the_data():
    a = rand((6, 10))
    img = create(PyCorv.PixelFormat_Mono8, a)
    a[:] = 0  # the image keeps its own copy
    assert img.GetData().reshape(6, 10).any()
    # any element type and layout: the bytes count, non-contiguous arrays are read in order
    b = rand((6, 20))[:, ::2]
    img.ResetImage(10, 6, 0, 0, PyCorv.PixelFormat_Mono8, b)
    assert np.array_equal(img.GetNDArray(), b)
    u16 = rand((6, 10), 12)
    img.ResetImage(10, 6, 0, 0, PyCorv.PixelFormat_Mono12, u16.view(np.uint8))
    assert np.array_equal(img.GetNDArray(), u16)


@pytest.mark.parametrize("call", [
    lambda d: PyCorv.Image.Create(4, 2, 0, 0, PyCorv.PixelFormat_Mono8, d),
    lambda d: PyCorv.Image.Create(4, 2, 0, 0, PyCorv.PixelFormat_Mono8, d, PyCorv.CORVANTIS_TLPAYLOAD_TYPE_IMAGE, 8),
    lambda d: PyCorv.Image.Create().ResetImage(4, 2, 0, 0, PyCorv.PixelFormat_Mono8, d),
    lambda d: _PyCorv._SWIG_ImgPtr_ResetImage(PyCorv.Image.Create(), 4, 2, 0, 0, PyCorv.PixelFormat_Mono8, d),
    # the handle argument keeps the image alive while its borrowed pointer is used
    lambda d: (lambda h: _PyCorv.IImage_ResetImage(h.get(), 4, 2, 0, 0, PyCorv.PixelFormat_Mono8, d, 1, 8))(
        PyCorv.Image.Create()),
])
@pytest.mark.parametrize("data, message", [
    (b"12345678", "Last argument is not a NumPy array."),
    ([1, 2, 3, 4, 5, 6, 7, 8], "Last argument is not a NumPy array."),
    (None, "Last argument is not a NumPy array."),
    (np.zeros(7, np.uint8), "The image data array holds 7 bytes; the image needs 8."),
    (np.zeros((2, 3), np.uint8), "The image data array holds 6 bytes; the image needs 8."),
])
def test_image_data_must_be_a_large_enough_array(call, data, message):
    with pytest.raises(E):
        call(data)
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_PARAMETER
    assert E.message == message


def test_overload_errors_list_the_prototypes():
    with pytest.raises(TypeError) as ei:
        PyCorv.Image.Create(1, 2, 3)
    assert str(ei.value) == (
        "Wrong number or type of arguments for overloaded function 'Image_Create'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::Image::Create()\n"
        "    Corvantis::Image::Create(Corvantis::ImagePtr const)\n"
        "    Corvantis::Image::Create(size_t,size_t,size_t,size_t,Corvantis::PixelFormatEnums,void *)\n"
        "    Corvantis::Image::Create(size_t,size_t,size_t,size_t,Corvantis::PixelFormatEnums,void *,"
        "Corvantis::TLPayloadType,size_t)\n")
    with pytest.raises(TypeError, match="overloaded function 'Image_Create'"):
        PyCorv.Image.Create(-1, 2, 0, 0, PyCorv.PixelFormat_Mono8, np.zeros(2, np.uint8))
    with pytest.raises(TypeError, match=r"ResetImage\(size_t,size_t,size_t,size_t,Corvantis::PixelFormatEnums\)"):
        PyCorv.Image.Create().ResetImage(1, 2)


def test_payload_forms():
    jpeg = np.frombuffer(b"\xff\xd8\xff" + bytes(61), np.uint8)
    img = PyCorv.Image.Create(32, 32, 0, 0, PyCorv.PixelFormat_Mono8, jpeg, PyCorv.CORVANTIS_TLPAYLOAD_TYPE_JPEG, 64)
    assert img.IsCompressed() and not img.IsIncomplete()
    assert img.GetImagePayloadType() == PyCorv.CORVANTIS_IMAGE_PAYLOAD_TYPE_JPEG
    assert img.GetValidPayloadSize() == 64 and img.GetImageSize() == 1024
    # an uncompressed payload shorter than the geometry: an incomplete image, zero-filled
    short = PyCorv.Image.Create(4, 4, 0, 0, PyCorv.PixelFormat_Mono8, np.full(10, 9, np.uint8),
                                PyCorv.CORVANTIS_TLPAYLOAD_TYPE_IMAGE, 10)
    assert short.IsIncomplete() and short.GetValidPayloadSize() == 10
    assert short.GetImageStatus() == PyCorv.CORVANTIS_IMAGE_STATUS_DATA_INCOMPLETE
    assert list(short.GetData()) == [9] * 10 + [0] * 6


def test_copies_are_independent():
    src = create(PyCorv.PixelFormat_RGB8, rand((4, 5, 3)))
    before = src.GetNDArray()
    by_create = PyCorv.Image.Create(src)
    by_deep = PyCorv.Image.Create()
    by_deep.DeepCopy(src)
    src.ResetImage(2, 2, 0, 0, PyCorv.PixelFormat_Mono8)
    for c in (by_create, by_deep):
        assert c != src
        assert (c.GetWidth(), c.GetPixelFormat()) == (5, PyCorv.PixelFormat_RGB8)
        assert np.array_equal(c.GetNDArray(), before)
    by_deep.DeepCopy(by_deep)  # onto itself: unchanged
    assert np.array_equal(by_deep.GetNDArray(), before)
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_HANDLE, by_deep.DeepCopy, PyCorv.ImagePtr())
    with pytest.raises(TypeError):
        by_deep.DeepCopy(_PyCorv.new__SWIG_ImgPtr(src))  # the typed handle is required


def test_status_descriptions():
    text = PyCorv.Image.GetImageStatusDescription(PyCorv.CORVANTIS_IMAGE_STATUS_MISSING_PACKETS)
    assert isinstance(text, str) and text
    texts = {PyCorv.Image.GetImageStatusDescription(s) for s in range(-1, 13)}
    assert len(texts) == 14
    assert PyCorv.Image.GetImageStatusDescription(99) is None


def test_chunk_data_and_crc_absent_on_created_images():
    img = create(PyCorv.PixelFormat_Mono8, rand((2, 2)))
    sdk_error(PyCorv.CORVANTIS_ERR_NOT_AVAILABLE, img.GetChunkData)
    sdk_error(PyCorv.CORVANTIS_ERR_NOT_AVAILABLE, img.CheckCRC)
    assert img.GetPrivateData() is not None


# ---------------------------------------------------------------- files

@pytest.fixture
def path(tmp_path):
    return lambda name: str(tmp_path / name)


def opened(p):
    im = Image.open(p)
    im.load()
    return im


MONO = rand((24, 33))
RGB = rand((24, 33, 3))
RGBA = rand((24, 33, 4))
MONO12 = rand((24, 33), 12)
MONO16 = rand((24, 33), 16)
RGB16 = rand((24, 33, 3), 16)


@pytest.mark.parametrize("ext, option, fmt, data, loaded", [
    ("png", None, "Mono8", MONO, "Mono8"),
    ("png", None, "Mono16", MONO16, "Mono16"),
    ("png", None, "Mono12", MONO12, "Mono12"),  # true depth kept in sBIT
    ("png", None, "RGB16", RGB16, "RGB16"),
    ("png", ("PNGOption", dict(interlaced=True)), "RGBa8", RGBA, "RGBa8"),
    ("png", ("PNGOption", dict(compressionLevel=0)), "RGB8", RGB, "RGB8"),
    ("png", ("PNGOption", dict(compressionLevel=9)), "RGB8", RGB, "RGB8"),
    ("pgm", None, "Mono8", MONO, "Mono8"),
    ("pgm", ("PGMOption", dict(binaryFile=False)), "Mono12", MONO12, "Mono12"),
    ("ppm", None, "RGB8", RGB, "RGB8"),
    ("ppm", ("PPMOption", dict(binaryFile=False)), "RGB16", RGB16, "RGB16"),
    ("bmp", None, "Mono8", MONO, "Mono8"),
    ("bmp", None, "RGB8", RGB, "RGB8"),
    ("tif", None, "RGB16", RGB16, "RGB16"),
    ("jp2", ("JPG2Option", dict(quality=1)), "Mono12", MONO12, "Mono12"),
    ("j2k", ("JPG2Option", dict(quality=1)), "RGB8", RGB, "RGB8"),
    ("si", ("SIOption", {}), "Mono12", MONO12, "Mono12"),
] + [("tif", ("TIFFOption", dict(compression=c)), f, d, f)
     for c in (1, 2, 3, 4, 7) for f, d in (("Mono8", MONO), ("RGB8", RGB), ("Mono16", MONO16))])
def test_lossless_round_trips(path, ext, option, fmt, data, loaded):
    img = create(getattr(PyCorv, "PixelFormat_" + fmt), data)
    p = path("img." + ext)
    if option:
        opt = getattr(PyCorv, option[0])()
        for k, v in option[1].items():
            setattr(opt, k, v)
        img.Save(p, opt)
    else:
        img.Save(p)
    back = PyCorv.Image.Load(p)
    assert back.GetPixelFormatName() == loaded
    assert np.array_equal(back.GetNDArray(), data)
    if ext != "si":
        im = opened(p)
        assert im.size == (33, 24)
        if data.dtype == np.uint8 or data.ndim == 2:
            px = np.asarray(im)
            if fmt in ("Mono8", "RGB8", "RGBa8", "Mono16"):
                assert np.array_equal(px, data)


SMOOTH = (np.add.outer(np.arange(24), np.arange(33)) * 3).astype(np.uint8)
SMOOTH_RGB = np.dstack([SMOOTH, SMOOTH[::-1], 255 - SMOOTH])


@pytest.mark.parametrize("ext, option, data, tolerance", [
    ("jpg", None, SMOOTH_RGB, 3),
    ("jpg", ("JPEGOption", dict(quality=100)), SMOOTH, 1),
    ("jpg", ("JPEGOption", dict(progressive=True, quality=90)), SMOOTH_RGB, 3),
    ("jp2", None, SMOOTH, 3),
    ("jp2", ("JPG2Option", dict(quality=4)), SMOOTH_RGB, 2),
    ("tif", ("TIFFOption", dict(compression=8)), SMOOTH_RGB, 3),
])
def test_lossy_round_trips(path, ext, option, data, tolerance):
    fmt = PyCorv.PixelFormat_Mono8 if data.ndim == 2 else PyCorv.PixelFormat_RGB8
    img = create(fmt, data)
    p = path("img." + ext)
    if option:
        opt = getattr(PyCorv, option[0])()
        for k, v in option[1].items():
            setattr(opt, k, v)
        img.Save(p, opt)
    else:
        img.Save(p)
    for px in (np.asarray(opened(p)), PyCorv.Image.Load(p).GetNDArray()):
        assert px.shape == data.shape
        assert np.abs(px.astype(int) - data).mean() < tolerance


def test_jpeg_options_change_the_file(path):
    img = create(PyCorv.PixelFormat_Mono8, np.tile(np.arange(64, dtype=np.uint8), (64, 1)))
    sizes = {}
    for q, prog in ((10, False), (95, False), (95, True)):
        o = PyCorv.JPEGOption()
        o.quality, o.progressive = q, prog
        img.Save(path(f"{q}{prog}.jpg"), o)
        sizes[q, prog] = os.path.getsize(path(f"{q}{prog}.jpg"))
        assert ("progressive" in opened(path(f"{q}{prog}.jpg")).info) == prog
    assert sizes[10, False] < sizes[95, False]


def test_png_options_change_the_file(path):
    img = create(PyCorv.PixelFormat_Mono8, np.tile(np.arange(64, dtype=np.uint8), (64, 1)))
    o = PyCorv.PNGOption()
    o.compressionLevel = 0
    img.Save(path("l0.png"), o)
    o.compressionLevel, o.interlaced = 9, True
    img.Save(path("l9.png"), o)
    assert os.path.getsize(path("l9.png")) < os.path.getsize(path("l0.png"))
    assert opened(path("l9.png")).info.get("interlace") == 1


def test_bmp_indexed_colour(path):
    img = create(PyCorv.PixelFormat_RGB8, RGB)
    o = PyCorv.BMPOption()
    o.indexedColor_8bit = True
    img.Save(path("i.bmp"), o)
    im = opened(path("i.bmp"))
    assert im.mode == "P"
    assert np.abs(np.asarray(im.convert("RGB")).astype(int) - RGB).max() <= 26


@pytest.mark.parametrize("method, group", [(5, "group3"), (6, "group4")])
def test_tiff_fax_compression_is_bilevel(path, method, group):
    img = create(PyCorv.PixelFormat_Mono8, MONO)
    o = PyCorv.TIFFOption()
    o.compression = method
    img.Save(path("f.tif"), o)
    im = opened(path("f.tif"))
    assert (im.mode, im.info["compression"]) == ("1", group)
    assert np.array_equal(np.asarray(im), MONO >= 128)
    assert np.array_equal(PyCorv.Image.Load(path("f.tif")).GetNDArray(), np.where(MONO >= 128, 255, 0))


def test_float_images_go_to_tiff(path):
    data = RNG.random((5, 7), dtype=np.float32)
    img = create(PyCorv.PixelFormat_Mono32f, data.view(np.uint8), w=7)
    img.Save(path("f.tif"))
    assert np.array_equal(np.asarray(opened(path("f.tif"))), data)
    back = PyCorv.Image.Load(path("f.tif"))
    assert back.GetPixelFormatName() == "Mono32f"
    assert np.array_equal(back.GetData(), data.ravel())
    sdk_error(PyCorv.CORVANTIS_ERR_IM_NOT_SUPPORTED, img.Save, path("f.png"))


@pytest.mark.parametrize("fmt, data, expect_mode, expect", [
    # mosaics are written as their grey values
    ("BayerRG8", MONO, "L", MONO),
    ("BGR8", RGB, "RGB", RGB[..., ::-1]),
    ("BGRa8", RGBA, "RGBA", RGBA[..., [2, 1, 0, 3]]),
    ("Mono8s", MONO, "L", MONO ^ 0x80),  # signed values offset to unsigned
    ("YUV8_UYV", np.dstack([np.full((4, 4), 128, np.uint8), np.full((4, 4), 90, np.uint8),
                            np.full((4, 4), 128, np.uint8)]), "RGB", np.full((4, 4, 3), 90)),
])
def test_formats_are_converted_for_the_codec(path, fmt, data, expect_mode, expect):
    img = create(getattr(PyCorv, "PixelFormat_" + fmt), data)
    img.Save(path("c.png"))
    im = opened(path("c.png"))
    assert im.mode == expect_mode
    assert np.array_equal(np.asarray(im), expect)


def test_packed_and_subsampled_formats_decode(path):
    # Mono12p: two pixels 0x123, 0x456 in three bytes, least significant bits first
    img = PyCorv.Image.Create(2, 1, 0, 0, PyCorv.PixelFormat_Mono12p, np.array([0x23, 0x61, 0x45], np.uint8))
    img.Save(path("p.pgm"))
    assert list(PyCorv.Image.Load(path("p.pgm")).GetNDArray().ravel()) == [0x123, 0x456]
    # Mono12Packed: high bits in bytes 0 and 2, low nibbles in byte 1
    img = PyCorv.Image.Create(2, 1, 0, 0, PyCorv.PixelFormat_Mono12Packed, np.array([0x12, 0x63, 0x45], np.uint8))
    img.Save(path("g.pgm"))
    assert list(PyCorv.Image.Load(path("g.pgm")).GetNDArray().ravel()) == [0x123, 0x456]
    # 4:2:2 grey: every pixel gets Y, chroma neutral
    uyvy = np.array([128, 50, 128, 200], np.uint8)
    img = PyCorv.Image.Create(2, 1, 0, 0, PyCorv.PixelFormat_YUV422_8_UYVY, uyvy)
    img.Save(path("y.ppm"))
    assert np.array_equal(np.asarray(opened(path("y.ppm"))), [[[50] * 3, [200] * 3]])


def test_format_from_extension_or_given(path):
    img = create(PyCorv.PixelFormat_Mono8, MONO)
    img.Save(path("a.png"))
    img.Save(path("b.png"), PyCorv.CORVANTIS_IMAGE_FILE_FORMAT_JPEG)
    assert opened(path("a.png")).format == "PNG"
    assert opened(path("b.png")).format == "JPEG"
    # loading follows the content
    assert np.array_equal(PyCorv.Image.Load(path("a.png"), PyCorv.CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT)
                          .GetNDArray(), MONO)
    assert PyCorv.Image.Load(path("b.png")).GetPixelFormatName() == "Mono8"
    img.Save(path("c.raw"))
    assert open(path("c.raw"), "rb").read() == MONO.tobytes()


def test_si_files_keep_any_format_and_their_crc(path):
    data = np.arange(30, dtype=np.uint8)
    img = PyCorv.Image.Create(10, 1, 1, 2, PyCorv.PixelFormat_YCbCr422_12p, data)
    img.Save(path("x.bin"), PyCorv.SIOption())
    back = PyCorv.Image.Load(path("x.bin"), PyCorv.CORVANTIS_IMAGE_FILE_FORMAT_RAW)
    assert back.GetPixelFormatName() == "YCbCr422_12p"
    assert (back.GetWidth(), back.GetHeight(), back.GetXOffset(), back.GetYOffset()) == (10, 1, 1, 2)
    assert np.array_equal(back.GetData(), data)
    assert back.HasCRC() and back.CheckCRC()
    raw = bytearray(open(path("x.bin"), "rb").read())
    assert struct.unpack_from("<I", raw, 96)[0] == zlib.crc32(data.tobytes())
    raw[-1] ^= 1
    open(path("y.bin"), "wb").write(raw)
    bad = PyCorv.Image.Load(path("y.bin"))
    assert bad.HasCRC() and not bad.CheckCRC()
    open(path("z.bin"), "wb").write(raw[:-1])
    sdk_error(PyCorv.CORVANTIS_ERR_IO, PyCorv.Image.Load, path("z.bin"))


@pytest.mark.parametrize("name, fmt, code", [
    ("/nonexistent-dir/x.png", None, PyCorv.CORVANTIS_ERR_IO),
    ("x.xyz", None, PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
    ("noext", None, PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
    ("x.png", PyCorv.CORVANTIS_IMAGE_FILE_FORMAT_JPEG12_C, PyCorv.CORVANTIS_ERR_NOT_IMPLEMENTED),
    ("x.png", 42, PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
    ("", None, PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
])
def test_save_errors(path, name, fmt, code):
    img = create(PyCorv.PixelFormat_Mono8, MONO)
    p = name if name.startswith("/") or not name else path(name)
    args = (p,) if fmt is None else (p, fmt)
    sdk_error(code, img.Save, *args)
    if name:
        assert not os.path.exists(p)


def test_save_refuses_what_cannot_be_written(path):
    sdk_error(PyCorv.CORVANTIS_ERR_NO_DATA, PyCorv.Image.Create().Save, path("e.png"))
    ac = PyCorv.Image.Create()
    ac.ResetImage(2, 2, 0, 0, PyCorv.PixelFormat_Coord3D_AC8)
    sdk_error(PyCorv.CORVANTIS_ERR_IM_NOT_SUPPORTED, ac.Save, path("ac.png"))
    ac.Save(path("ac.raw"))  # raw data is always written
    short = PyCorv.Image.Create(4, 4, 0, 0, PyCorv.PixelFormat_Mono8, np.zeros(4, np.uint8),
                                PyCorv.CORVANTIS_TLPAYLOAD_TYPE_IMAGE, 4)
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_BUFFER, short.Save, path("s.png"))


def test_load_errors(path):
    sdk_error(PyCorv.CORVANTIS_ERR_IO, PyCorv.Image.Load, path("missing.png"))
    open(path("bad.png"), "wb").write(b"\x89PNG\r\n\x1a\n" + bytes(40))
    sdk_error(PyCorv.CORVANTIS_ERR_IO, PyCorv.Image.Load, path("bad.png"))
    open(path("plain.raw"), "wb").write(bytes(16))
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, PyCorv.Image.Load, path("plain.raw"))
    open(path("t.jpg"), "wb").write(b"\xff\xd8\xff\xe0" + bytes(10))
    sdk_error(PyCorv.CORVANTIS_ERR_IO, PyCorv.Image.Load, path("t.jpg"))
    open(path("huge.pgm"), "wb").write(b"P5\n100000 100000\n255\n" + bytes(10))
    sdk_error(PyCorv.CORVANTIS_ERR_IO, PyCorv.Image.Load, path("huge.pgm"))


def test_save_dispatch_on_the_third_argument(path):
    img = create(PyCorv.PixelFormat_Mono8, MONO)
    for fn, target in ((_PyCorv.IImage_Save, img.get()), (_PyCorv._SWIG_ImgPtr_Save, img)):
        with pytest.raises(ValueError) as ei:
            fn(target, path("n.png"), None)
        assert str(ei.value) == (f"invalid null reference in method '{fn.__name__}', argument 3 of type "
                                 "'Corvantis::PNGOption &'")
    with pytest.raises(TypeError) as ei:
        img.Save(path("n.png"), 2.5)
    assert str(ei.value).count("    Corvantis::IImage::Save(") == 10
    # each option record reaches its own writer
    for rec, fmt in (("PPMOption", "PPM"), ("PGMOption", "PPM"), ("BMPOption", "BMP"), ("TIFFOption", "TIFF")):
        img.Save(path(rec + ".img"), getattr(PyCorv, rec)())
        assert opened(path(rec + ".img")).format == fmt


def _all_formats():
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "data"))
    import load
    return load.pixel_formats()


@pytest.mark.parametrize("pf", _all_formats(), ids=lambda p: p.name)
def test_every_pixel_format(path, pf):
    """Each format: its table row reaches the image, SI files keep it exactly, and a PNG is
    either written (and opens) or refused with IM_NOT_SUPPORTED."""
    w, h = 6, 4
    img = PyCorv.Image.Create()
    img.ResetImage(w, h, 0, 0, pf.value)
    size = img.GetImageSize()
    assert size == (w * pf.bpp + 7) // 8 * h
    assert (img.GetBitsPerPixel(), img.GetNumChannels()) == (pf.bpp, pf.channels)
    assert img.GetPixelFormatIntType() == getattr(PyCorv, "CORVANTIS_INT_TYPE_" + pf.int_type)
    assert img.GetTLPixelFormat() == (pf.pfnc or 0)
    data = RNG.integers(0, 256, size, dtype=np.uint8)
    if pf.int_type == "FLOAT32":
        data = RNG.random(size // 4, dtype=np.float32).view(np.uint8)
    img.ResetImage(w, h, 0, 0, pf.value, data)
    img.Save(path("a.si"), PyCorv.SIOption())
    back = PyCorv.Image.Load(path("a.si"))
    assert back.GetPixelFormat() == pf.value and np.array_equal(back.GetData().view(np.uint8), data)
    try:
        img.Save(path("a.png"))
    except E:
        if pf.kind == "unknown":  # no bits per pixel: nothing to write
            assert E.errorcode == PyCorv.CORVANTIS_ERR_NO_DATA
        else:
            assert E.errorcode == PyCorv.CORVANTIS_ERR_IM_NOT_SUPPORTED
            assert pf.packing == "compressed" or pf.int_type == "FLOAT32" or pf.layout == "AC"
    else:
        assert opened(path("a.png")).size == (w, h)
    if pf.array:
        assert img.GetNDArray().shape[:2] == (h, w)
