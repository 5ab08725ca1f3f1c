"""The image processor: pixel format conversions checked against references computed with
numpy (mosaics made from known RGB images, packed bit streams, the YCbCr formulas), the
demosaicing algorithms, gamma, the destination forms, threads and the wrappers' dispatch."""
import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException
RNG = np.random.default_rng(11)
PF = PyCorv


def create(fmt, data, w=None, h=None):
    data = np.ascontiguousarray(data)
    h = data.shape[0] if h is None else h
    w = data.shape[1] if w is None else w
    return PyCorv.Image.Create(w, h, 0, 0, fmt, data.view(np.uint8).reshape(-1))


def raw(img):
    """Image bytes as a (height, stride) uint8 array."""
    return np.asarray(img.GetData()).view(np.uint8).reshape(img.GetHeight(), img.GetStride())


def sdk_error(code, fn, *args):
    with pytest.raises(E) as ei:
        fn(*args)
    assert E.errorcode == code
    return ei


@pytest.fixture
def proc():
    return PyCorv.ImageProcessor()


def smooth_rgb(h=48, w=64, depth=8):
    """A smooth colour image: demosaicing can recover it closely."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    r = 0.5 + 0.4 * np.sin(x / 9.0) * np.cos(y / 13.0)
    g = 0.5 + 0.4 * np.cos(x / 11.0 + y / 7.0)
    b = 0.2 + 0.6 * (x + y) / (w + h)
    img = np.stack([r, g, b], axis=-1)
    top = (1 << depth) - 1
    return np.round(img * top).astype(np.uint8 if depth <= 8 else np.uint16)


def mosaic(rgb, layout):
    """Samples an RGB image through a 2x2 colour filter ("RGGB", ...)."""
    out = np.empty(rgb.shape[:2], rgb.dtype)
    for k, ch in enumerate(layout):
        dy, dx = divmod(k, 2)
        out[dy::2, dx::2] = rgb[dy::2, dx::2, "RGB".index(ch)]
    return out


def psnr(a, b, top=255.0, border=3):
    a = a[border:-border, border:-border].astype(np.float64)
    b = b[border:-border, border:-border].astype(np.float64)
    mse = np.mean((a - b) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(top * top / mse)


def replicate(v, bits, to=16):
    v = v.astype(np.uint32)
    return ((v << (to - bits)) | (v >> (2 * bits - to))).astype(np.uint16)


# ---------------------------------------------------------------- demosaicing

ALGORITHMS = [
    ("NEAREST_NEIGHBOR", 24),
    ("NEAREST_NEIGHBOR_AVG", 26),
    ("BILINEAR", 30),
    ("IPP", 30),
    ("EDGE_SENSING", 30),
    ("HQ_LINEAR", 33),
    ("DIRECTIONAL_FILTER", 31),
    ("WEIGHTED_DIRECTIONAL_FILTER", 31),
    ("RIGOROUS", 31),
]


@pytest.mark.parametrize("layout", ["RGGB", "GRBG", "GBRG", "BGGR"])
@pytest.mark.parametrize("alg, bound", ALGORITHMS)
def test_demosaic_recovers_the_image(proc, layout, alg, bound):
    rgb = smooth_rgb()
    fmt = getattr(PF, f"PixelFormat_Bayer{layout[:2]}8")
    src = create(fmt, mosaic(rgb, layout))
    proc.SetColorProcessing(getattr(PF, f"CORVANTIS_COLOR_PROCESSING_ALGORITHM_{alg}"))
    out = proc.Convert(src, PF.PixelFormat_RGB8)
    got = out.GetNDArray()
    assert got.shape == rgb.shape
    assert psnr(got, rgb) > bound
    # each site keeps its own measured sample
    for k, ch in enumerate(layout):
        dy, dx = divmod(k, 2)
        assert np.array_equal(got[dy::2, dx::2, "RGB".index(ch)], rgb[dy::2, dx::2, "RGB".index(ch)])
    assert out.GetColorProcessing() == getattr(PF, f"CORVANTIS_COLOR_PROCESSING_ALGORITHM_{alg}")


def test_algorithms_are_distinct(proc):
    rgb = RNG.integers(0, 256, (24, 32, 3)).astype(np.uint8)
    src = create(PF.PixelFormat_BayerRG8, mosaic(rgb, "RGGB"))
    results = {}
    for alg, _ in ALGORITHMS:
        if alg == "IPP":
            continue
        proc.SetColorProcessing(getattr(PF, f"CORVANTIS_COLOR_PROCESSING_ALGORITHM_{alg}"))
        results[alg] = proc.Convert(src, PF.PixelFormat_RGB8).GetNDArray().tobytes()
    assert len(set(results.values())) == len(results)


def test_bilinear_against_numpy(proc):
    rgb = RNG.integers(0, 256, (10, 12, 3)).astype(np.uint8)
    m = mosaic(rgb, "RGGB").astype(np.int32)
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR)
    got = proc.Convert(create(PF.PixelFormat_BayerRG8, m.astype(np.uint8)), PF.PixelFormat_RGB8).GetNDArray()
    p = np.pad(m, 1, mode="reflect")  # mirrored borders keep the pattern
    c = p[1:-1, 1:-1]
    n, s, w, e = p[:-2, 1:-1], p[2:, 1:-1], p[1:-1, :-2], p[1:-1, 2:]
    cross = (n + s + w + e + 2) >> 2
    diag = (p[:-2, :-2] + p[:-2, 2:] + p[2:, :-2] + p[2:, 2:] + 2) >> 2
    h2, v2 = (w + e + 1) >> 1, (n + s + 1) >> 1
    want = np.zeros_like(rgb, dtype=np.int32)
    want[0::2, 0::2] = np.stack([c, cross, diag], -1)[0::2, 0::2]   # red sites
    want[0::2, 1::2] = np.stack([h2, c, v2], -1)[0::2, 1::2]        # green, red row
    want[1::2, 0::2] = np.stack([v2, c, h2], -1)[1::2, 0::2]        # green, blue row
    want[1::2, 1::2] = np.stack([diag, cross, c], -1)[1::2, 1::2]   # blue sites
    assert np.array_equal(got, want)


def test_none_keeps_the_mosaic(proc):
    rgb = RNG.integers(1, 256, (8, 10, 3)).astype(np.uint8)
    m = mosaic(rgb, "GBRG")
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE)
    src = create(PF.PixelFormat_BayerGB8, m)
    got = proc.Convert(src, PF.PixelFormat_BGR8).GetNDArray()
    want = np.zeros_like(rgb)
    for k, ch in enumerate("GBRG"):
        dy, dx = divmod(k, 2)
        want[dy::2, dx::2, "BGR".index(ch)] = m[dy::2, dx::2]
    assert np.array_equal(got, want)
    # to grey: the raw sensor values
    assert np.array_equal(proc.Convert(src, PF.PixelFormat_Mono8).GetNDArray(), m)


@pytest.mark.parametrize("fmt, bits", [("BayerRG12", 12), ("BayerRG16", 16), ("BayerRG10", 10)])
def test_deep_bayer_to_rgb16(proc, fmt, bits):
    rgb = smooth_rgb(depth=bits)
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR)
    out = proc.Convert(create(getattr(PF, f"PixelFormat_{fmt}"), mosaic(rgb, "RGGB")), PF.PixelFormat_RGB16)
    got = out.GetNDArray()
    assert got.dtype == np.uint16
    assert psnr(got, replicate(rgb, bits) if bits < 16 else rgb, 65535.0) > 30


@pytest.mark.parametrize("dest, order, alpha", [("RGB8", "RGB", False), ("BGR8", "BGR", False),
                                                ("RGBa8", "RGB", True), ("BGRa8", "BGR", True)])
def test_bayer_to_every_rgb_order(proc, dest, order, alpha):
    rgb = smooth_rgb(20, 22)
    src = create(PF.PixelFormat_BayerBG8, mosaic(rgb, "BGGR"))
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR)
    ref = proc.Convert(src, PF.PixelFormat_RGB8).GetNDArray()
    got = proc.Convert(src, getattr(PF, f"PixelFormat_{dest}")).GetNDArray()
    assert np.array_equal(got[..., :3], ref[..., ["RGB".index(c) for c in order]])
    if alpha:
        assert (got[..., 3] == 255).all()


@pytest.mark.parametrize("w, h", [(1, 1), (2, 1), (1, 3), (3, 2), (5, 5)])
@pytest.mark.parametrize("alg", ["BILINEAR", "HQ_LINEAR", "RIGOROUS", "DIRECTIONAL_FILTER"])
def test_tiny_mosaics(proc, w, h, alg):
    m = RNG.integers(0, 256, (h, w)).astype(np.uint8)
    proc.SetColorProcessing(getattr(PF, f"CORVANTIS_COLOR_PROCESSING_ALGORITHM_{alg}"))
    got = proc.Convert(create(PF.PixelFormat_BayerRG8, m), PF.PixelFormat_RGB8).GetNDArray()
    assert got.shape == (h, w, 3)


# ---------------------------------------------------------------- packed and deep mono

def pack_lsb(values, bits):
    """Rows of values as a little-endian bit stream (the 'p' formats), rows byte-aligned."""
    rows = []
    for row in values:
        acc = 0
        for i, v in enumerate(row):
            acc |= int(v) << (i * bits)
        n = (len(row) * bits + 7) // 8
        rows.append(np.frombuffer(acc.to_bytes(n, "little"), np.uint8))
    return np.stack(rows)


def pack_gev(values, bits):
    """Two values in three bytes: high bits in bytes 0 and 2, low bits in byte 1."""
    low = bits - 8
    rows = []
    for row in values:
        out = []
        for i in range(0, len(row), 2):
            a = int(row[i])
            b = int(row[i + 1]) if i + 1 < len(row) else 0
            out += [a >> low, (a & ((1 << low) - 1)) | ((b & ((1 << low) - 1)) << 4), b >> low]
        n = (len(row) * 12 + 7) // 8
        rows.append(np.array(out[:n], np.uint8))
    return np.stack(rows)


@pytest.mark.parametrize("fmt, bits, pack", [
    ("Mono12p", 12, pack_lsb), ("Mono10p", 10, pack_lsb), ("Mono12Packed", 12, pack_gev),
    ("Mono10Packed", 10, pack_gev), ("BayerRG12p", 12, pack_lsb), ("BayerGB10Packed", 10, pack_gev),
])
@pytest.mark.parametrize("w", [8, 7, 5])
def test_packed_round_trips(proc, fmt, bits, pack, w):
    values = RNG.integers(0, 1 << bits, (3, w))
    packed = pack(values, bits)
    src = PyCorv.Image.Create(w, 3, 0, 0, getattr(PF, f"PixelFormat_{fmt}"), packed.reshape(-1))
    mosaic_ = fmt.startswith("Bayer")
    wide = getattr(PF, f"PixelFormat_{fmt[:7]}16") if mosaic_ else PF.PixelFormat_Mono16
    if mosaic_:
        proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE)
    up = proc.Convert(src, wide)
    assert np.array_equal(up.GetNDArray(), replicate(values, bits))
    # back to the packed format: the very same bytes
    back = proc.Convert(up, getattr(PF, f"PixelFormat_{fmt}"))
    assert np.array_equal(raw(back), packed)
    # to 8 bits: the high bits
    eight = proc.Convert(src, PF.PixelFormat_Mono8 if not mosaic_ else getattr(PF, f"PixelFormat_{fmt[:7]}8"))
    assert np.array_equal(eight.GetNDArray(), (values >> (bits - 8)).astype(np.uint8))


@pytest.mark.parametrize("fmt, bits", [("Mono8", 8), ("Mono10", 10), ("Mono12", 12), ("Mono14", 14)])
def test_mono_depth_round_trips(proc, fmt, bits):
    values = RNG.integers(0, 1 << bits, (4, 9)).astype(np.uint8 if bits == 8 else np.uint16)
    src = create(getattr(PF, f"PixelFormat_{fmt}"), values)
    up = proc.Convert(src, PF.PixelFormat_Mono16)
    assert np.array_equal(up.GetNDArray(), replicate(values, bits))
    assert np.array_equal(proc.Convert(up, getattr(PF, f"PixelFormat_{fmt}")).GetNDArray(), values)


def test_full_range_maps_to_full_range(proc):
    src = create(PF.PixelFormat_Mono12, np.array([[0, 4095, 2048]], np.uint16))
    assert proc.Convert(src, PF.PixelFormat_Mono16).GetNDArray().tolist() == [[0, 65535, 32776]]
    assert proc.Convert(src, PF.PixelFormat_Mono8).GetNDArray().tolist() == [[0, 255, 128]]


# ---------------------------------------------------------------- colour orders and grey

def test_rgb_orders_and_alpha(proc):
    rgb = RNG.integers(0, 256, (5, 6, 3)).astype(np.uint8)
    src = create(PF.PixelFormat_RGB8, rgb)
    assert np.array_equal(proc.Convert(src, PF.PixelFormat_BGR8).GetNDArray(), rgb[..., ::-1])
    rgba = proc.Convert(src, PF.PixelFormat_RGBa8).GetNDArray()
    assert np.array_equal(rgba[..., :3], rgb) and (rgba[..., 3] == 255).all()
    bgra = np.concatenate([rgb[..., ::-1], RNG.integers(0, 256, (5, 6, 1)).astype(np.uint8)], -1)
    back = proc.Convert(create(PF.PixelFormat_BGRa8, bgra), PF.PixelFormat_RGBa8).GetNDArray()
    assert np.array_equal(back, np.concatenate([rgb, bgra[..., 3:]], -1))
    wide = proc.Convert(src, PF.PixelFormat_BGR16).GetNDArray()
    assert np.array_equal(wide, replicate(rgb[..., ::-1], 8))
    assert np.array_equal(proc.Convert(create(PF.PixelFormat_BGR16, wide), PF.PixelFormat_RGB8).GetNDArray(), rgb)


def test_grey_and_colour(proc):
    rgb = RNG.integers(0, 256, (6, 7, 3)).astype(np.uint8)
    grey = proc.Convert(create(PF.PixelFormat_RGB8, rgb), PF.PixelFormat_Mono8).GetNDArray()
    luma = rgb.astype(np.float64) @ [0.299, 0.587, 0.114]
    assert np.abs(grey - luma).max() <= 1
    mono = RNG.integers(0, 256, (6, 7)).astype(np.uint8)
    out = proc.Convert(create(PF.PixelFormat_Mono8, mono), PF.PixelFormat_BGRa8).GetNDArray()
    assert np.array_equal(out[..., :3], np.repeat(mono[..., None], 3, -1))


# ---------------------------------------------------------------- YUV and YCbCr

def ycbcr(rgb, kr, kb, studio, bits=8):
    rgb = rgb.astype(np.float64)
    y = kr * rgb[..., 0] + (1 - kr - kb) * rgb[..., 1] + kb * rgb[..., 2]
    cb = (rgb[..., 2] - y) / (2 * (1 - kb))
    cr = (rgb[..., 0] - y) / (2 * (1 - kr))
    mid = 1 << (bits - 1)
    if studio:
        s = 1 << (bits - 8)
        return 16 * s + y * 219 / 255, mid + cb * 224 / 255, mid + cr * 224 / 255
    return y, mid + cb, mid + cr


@pytest.mark.parametrize("fmt, kr, kb, studio, order", [
    ("YCbCr8", 0.299, 0.114, False, "YUV"),
    ("YCbCr8_CbYCr", 0.299, 0.114, False, "UYV"),
    ("YUV8_UYV", 0.299, 0.114, False, "UYV"),
    ("YCbCr601_8_CbYCr", 0.299, 0.114, True, "UYV"),
    ("YCbCr709_8_CbYCr", 0.2126, 0.0722, True, "UYV"),
])
def test_ycbcr_444_formulas(proc, fmt, kr, kb, studio, order):
    rgb = RNG.integers(0, 256, (4, 6, 3)).astype(np.uint8)
    out = proc.Convert(create(PF.PixelFormat_RGB8, rgb), getattr(PF, f"PixelFormat_{fmt}")).GetNDArray()
    y, u, v = ycbcr(rgb, kr, kb, studio)
    want = np.stack([{"Y": y, "U": u, "V": v}[c] for c in order], -1)
    assert np.abs(out - np.clip(want, 0, 255)).max() <= 1
    # and back to RGB within rounding
    back = proc.Convert(create(getattr(PF, f"PixelFormat_{fmt}"), out), PF.PixelFormat_RGB8).GetNDArray()
    assert np.abs(back.astype(int) - rgb).max() <= 3


@pytest.mark.parametrize("fmt, layout", [("YCbCr422_8", "YUYV"), ("YUV422_8_UYVY", "UYVY"),
                                         ("YCbCr411_8", "YYUYYV"), ("YUV411_8_UYYVYY", "UYYVYY")])
def test_ycbcr_subsampled(proc, fmt, layout):
    w = 8
    rgb = RNG.integers(0, 256, (3, w, 3)).astype(np.uint8)
    out = raw(proc.Convert(create(PF.PixelFormat_RGB8, rgb), getattr(PF, f"PixelFormat_{fmt}")))
    y, u, v = ycbcr(rgb, 0.299, 0.114, False)
    group = 2 if len(layout) == 4 else 4
    want = []
    for g in range(w // group):
        sl = slice(g * group, (g + 1) * group)
        ys = iter(y[:, sl].T)
        for c in layout:
            want.append(next(ys) if c == "Y" else (u if c == "U" else v)[:, sl].mean(axis=1))
    want = np.stack(want, -1)
    assert np.abs(out.astype(float) - np.clip(want, 0, 255)).max() <= 1


# ---------------------------------------------------------------- gamma

def test_gamma_monotonic_and_invertible(proc):
    ramp = np.arange(0, 65536, 16, dtype=np.uint16).reshape(64, 64)
    src = create(PF.PixelFormat_Mono16, ramp)
    fwd = proc.ApplyGamma(src, 2.2)
    assert fwd.GetPixelFormat() == PF.PixelFormat_Mono16
    f = fwd.GetNDArray().reshape(-1)
    assert (np.diff(f.astype(int)) >= 0).all() and f[0] == 0 and f[-1] > ramp.reshape(-1)[-1] - 16
    want = np.round(65535 * (ramp / 65535.0) ** (1 / 2.2))
    assert np.abs(fwd.GetNDArray() - want).max() <= 1
    back = proc.ApplyGamma(fwd, 2.2, True).GetNDArray()
    assert np.abs(back.astype(int) - ramp).max() <= 1


def test_gamma_keeps_alpha_and_format(proc):
    rgba = RNG.integers(0, 256, (4, 5, 4)).astype(np.uint8)
    out = proc.ApplyGamma(create(PF.PixelFormat_BGRa8, rgba), 0.5).GetNDArray()
    assert np.array_equal(out[..., 3], rgba[..., 3])
    assert np.abs(out[..., :3] - np.round(255 * (rgba[..., :3] / 255.0) ** 2)).max() <= 1


@pytest.mark.parametrize("gamma", [0.0, -1.0, float("nan")])
def test_gamma_must_be_positive(proc, gamma):
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, proc.ApplyGamma, create(PF.PixelFormat_Mono8, np.zeros((2, 2), np.uint8)), gamma)


# ---------------------------------------------------------------- errors, forms, dispatch

@pytest.mark.parametrize("src, dest", [("RGB8", "BayerRG8"), ("BayerRG8", "BayerGB8"), ("Mono8", "Mono32f"),
                                       ("RGB8", "Coord3D_ABC8"), ("Mono8", "JPEGMono8")])
def test_unsupported_pairs_name_both_formats(proc, src, dest):
    shape = (2, 2, 3) if src == "RGB8" else (2, 2)
    img = create(getattr(PF, f"PixelFormat_{src}"), np.zeros(shape, np.uint8))
    ei = sdk_error(PF.CORVANTIS_ERR_IM_NOT_SUPPORTED, proc.Convert, img, getattr(PF, f"PixelFormat_{dest}"))
    assert src in str(ei.value) and dest in str(ei.value)


def test_bad_inputs_raise(proc):
    img = create(PF.PixelFormat_Mono8, np.zeros((2, 2), np.uint8))
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, proc.Convert, img, 100000)
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, proc.SetColorProcessing, 42)
    sdk_error(PF.CORVANTIS_ERR_INVALID_HANDLE, proc.Convert, PyCorv.ImagePtr(), PF.PixelFormat_Mono8)
    # an empty image has no pixel format to convert from
    ei = sdk_error(PF.CORVANTIS_ERR_IM_NOT_SUPPORTED, proc.Convert, PyCorv.Image.Create(), PF.PixelFormat_Mono8)
    assert "UNKNOWN_PIXELFORMAT" in str(ei.value)
    empty = proc.Convert(PyCorv.Image.Create(0, 0, 0, 0, PF.PixelFormat_Mono8, np.zeros(1, np.uint8)), PF.PixelFormat_RGB8)
    assert (empty.GetWidth(), empty.GetHeight(), empty.GetPixelFormat()) == (0, 0, PF.PixelFormat_RGB8)
    with pytest.raises(TypeError, match="ImageProcessor_Convert"):
        proc.Convert(None, PF.PixelFormat_Mono8)
    with pytest.raises(TypeError, match="ImageProcessor_ApplyGamma"):
        proc.ApplyGamma(img, 2.2, 1)  # the flag must be a real bool


def test_settings_and_copies(proc):
    assert proc.GetColorProcessing() == PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_HQ_LINEAR
    assert proc.GetNumDecompressionThreads() == 1
    proc.SetColorProcessing(PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_RIGOROUS)
    proc.SetNumDecompressionThreads(3)
    copy = PyCorv.ImageProcessor(proc)
    assert copy.GetColorProcessing() == PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_RIGOROUS
    assert copy.GetNumDecompressionThreads() == 3
    # the interface functions take the concrete class
    assert _PyCorv.IImageProcessor_GetColorProcessing(proc) == PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_RIGOROUS
    with pytest.raises(TypeError, match="new_ImageProcessor"):
        PyCorv.ImageProcessor(None)


@pytest.mark.parametrize("alg", ["BILINEAR", "HQ_LINEAR", "EDGE_SENSING", "WEIGHTED_DIRECTIONAL_FILTER"])
@pytest.mark.parametrize("dest", ["RGB8", "Mono16", "YCbCr422_8"])
def test_threads_give_the_same_result(proc, alg, dest):
    m = RNG.integers(0, 4096, (300, 302)).astype(np.uint16)
    src = create(PF.PixelFormat_BayerGR12, m)
    proc.SetColorProcessing(getattr(PF, f"CORVANTIS_COLOR_PROCESSING_ALGORITHM_{alg}"))
    one = raw(proc.Convert(src, getattr(PF, f"PixelFormat_{dest}")))
    proc.SetNumDecompressionThreads(4)
    assert np.array_equal(raw(proc.Convert(src, getattr(PF, f"PixelFormat_{dest}"))), one)
    proc.SetNumDecompressionThreads(0)  # one per core
    assert np.array_equal(raw(proc.Convert(src, getattr(PF, f"PixelFormat_{dest}"))), one)


def test_destination_forms(proc):
    src = create(PF.PixelFormat_Mono8, np.arange(12, dtype=np.uint8).reshape(3, 4))
    dest = PyCorv.Image.Create()
    assert proc.Convert(src, dest, PF.PixelFormat_RGB8) is None
    assert dest.GetPixelFormat() == PF.PixelFormat_RGB8 and dest.GetWidth() == 4
    empty = PyCorv.ImagePtr()
    assert _PyCorv.IImageProcessor_ApplyGamma(proc, src, empty, 1.0) is None
    assert np.array_equal(empty.GetNDArray(), src.GetNDArray())
    # in place: source and destination the same handle
    proc.Convert(src, src, PF.PixelFormat_Mono16)
    assert src.GetPixelFormat() == PF.PixelFormat_Mono16


def test_metadata_follows_the_conversion(proc):
    src = PyCorv.Image.Create(4, 2, 3, 5, PF.PixelFormat_Mono8, np.zeros(8, np.uint8))
    out = proc.Convert(src, PF.PixelFormat_RGB8)
    assert (out.GetXOffset(), out.GetYOffset(), out.GetFrameID()) == (3, 5, src.GetFrameID())


def test_list_conversion_stacks_images(proc):
    lst = PyCorv.ImageList()
    a = np.full((2, 3), 10, np.uint8)
    b = np.full((4, 3), 20, np.uint8)
    lst.Add(create(PF.PixelFormat_Mono8, a))
    lst.Add(create(PF.PixelFormat_Mono8, b))
    out = proc.Convert(lst, PF.PixelFormat_Mono16).GetNDArray()
    assert out.shape == (6, 3) and (out[:2] == 10 * 257).all() and (out[2:] == 20 * 257).all()
    dest = PyCorv.Image.Create()
    proc.Convert(lst, dest, PF.PixelFormat_Mono8)
    assert dest.GetHeight() == 6
    lst.Add(create(PF.PixelFormat_Mono8, np.zeros((1, 5), np.uint8)))
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, proc.Convert, lst, PF.PixelFormat_Mono8)
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, proc.Convert, PyCorv.ImageList(), PF.PixelFormat_Mono8)
