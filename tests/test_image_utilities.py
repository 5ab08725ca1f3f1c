"""Image utilities against numpy formulas on small synthetic images: channel statistics,
scaling, normalisation (every dispatch form), colour correction, heat maps, polarisation
products and stereo depth (points, point clouds with their PLY files, depth thresholds)."""
import math
import struct

import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException
PF = PyCorv
RNG = np.random.default_rng(3)
U = PyCorv.ImageUtility
CCM = PyCorv.ImageUtilityCCM
HM = PyCorv.ImageUtilityHeatmap
POL = PyCorv.ImageUtilityPolarization
ST = PyCorv.ImageUtilityStereo


def create(fmt, data, w=None, h=None):
    data = np.ascontiguousarray(data)
    h = data.shape[0] if h is None else h
    w = data.shape[1] if w is None else w
    return PyCorv.Image.Create(w, h, 0, 0, fmt, data.view(np.uint8).reshape(-1))


def floats(img):
    """A float image's samples, (height, width[, channels])."""
    a = np.asarray(img.GetData()).view(np.float32)
    c = img.GetNumChannels()
    return a.reshape((img.GetHeight(), img.GetWidth()) + ((c,) if c > 1 else ()))


def sdk_error(code, fn, *args):
    with pytest.raises(E) as ei:
        fn(*args)
    assert E.errorcode == code
    return ei


# ---------------------------------------------------------------- channel statistics

def channel_stats(img, channel):
    return img.CalculateChannelStatistics(channel)


def test_grey_statistics():
    mono = RNG.integers(10, 200, (20, 30)).astype(np.uint8)
    st = channel_stats(create(PF.PixelFormat_Mono8, mono), PF.CORVANTIS_STATISTICS_CHANNEL_GREY)
    assert st.channel == PF.CORVANTIS_STATISTICS_CHANNEL_GREY
    assert (st.range_min, st.range_max, st.num_pixel_values) == (0, 255, 256)
    assert (st.pixel_value_min, st.pixel_value_max) == (mono.min(), mono.max())
    assert st.pixel_value_mean == pytest.approx(mono.mean(), rel=1e-5)
    h = st.histogram
    assert h.dtype == np.int32 and h.shape == (256,) and h is st.histogram
    assert np.array_equal(h, np.bincount(mono.reshape(-1), minlength=256))


def test_colour_and_hsl_statistics():
    rgb = RNG.integers(0, 4096, (8, 9, 3)).astype(np.uint16)
    img = create(PF.PixelFormat_RGB12, rgb)
    for k, ch in enumerate(("RED", "GREEN", "BLUE")):
        st = channel_stats(img, getattr(PF, f"CORVANTIS_STATISTICS_CHANNEL_{ch}"))
        assert st.num_pixel_values == 4096
        assert np.array_equal(st.histogram, np.bincount(rgb[..., k].reshape(-1), minlength=4096))
    c = rgb.astype(np.float64) / 4095
    mx, mn = c.max(-1), c.min(-1)
    light = np.round((mx + mn) / 2 * 100).astype(int)
    st = channel_stats(img, PF.CORVANTIS_STATISTICS_CHANNEL_LIGHTNESS)
    assert st.num_pixel_values == 101
    assert np.abs(st.histogram - np.bincount(light.reshape(-1), minlength=101)).sum() <= 4  # rounding ties
    hue = channel_stats(img, PF.CORVANTIS_STATISTICS_CHANNEL_HUE)
    assert hue.num_pixel_values == 360 and hue.histogram.sum() == (mx > mn).sum()


def test_bayer_colour_channels_are_their_sites():
    m = RNG.integers(0, 256, (6, 8)).astype(np.uint8)
    img = create(PF.PixelFormat_BayerGB8, m)
    red = channel_stats(img, PF.CORVANTIS_STATISTICS_CHANNEL_RED)
    assert np.array_equal(red.histogram, np.bincount(m[1::2, 0::2].reshape(-1), minlength=256))


def test_statistics_record():
    with pytest.raises(TypeError, match="new_ChannelStatistics', argument 1 of type 'IImage \\*'"):
        PyCorv.ChannelStatistics(PyCorv.Image.Create(), 0)
    img = create(PF.PixelFormat_Mono8, np.zeros((2, 2), np.uint8))
    st = channel_stats(img, PF.CORVANTIS_STATISTICS_CHANNEL_GREY)
    st.histogram = [1, 2]
    assert st.histogram == [1, 2]
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, img.CalculateChannelStatistics, 9)


# ---------------------------------------------------------------- scaling

def nearest_index(n_out, n_in):
    return np.minimum(np.floor((np.arange(n_out) + 0.5) * n_in / n_out).astype(int), n_in - 1)


@pytest.mark.parametrize("factor", [0.5, 1.0, 1.7, 3.0])
def test_scaling_nearest(factor):
    a = RNG.integers(0, 65536, (9, 13)).astype(np.uint16)
    out = U.CreateScaled(create(PF.PixelFormat_Mono16, a), PF.CORVANTIS_IMAGE_SCALING_ALGORITHM_NEAREST_NEIGHBOR, factor)
    h, w = round(9 * factor + 1e-9), round(13 * factor + 1e-9)
    want = a[nearest_index(h, 9)][:, nearest_index(w, 13)]
    assert out.GetPixelFormat() == PF.PixelFormat_Mono16
    assert np.array_equal(out.GetNDArray(), want)


def test_scaling_keeps_mosaics_and_packing():
    m = np.tile(np.array([[1, 2], [3, 4]], np.uint8), (4, 4))  # the 2x2 cell repeated
    out = U.CreateScaled(create(PF.PixelFormat_BayerRG8, m), 0, 0.75)
    got = out.GetNDArray()
    assert got.shape == (6, 6) and (got == np.tile([[1, 2], [3, 4]], (3, 3))).all()
    packed = PyCorv.Image.Create(4, 2, 0, 0, PF.PixelFormat_Mono12p, np.arange(12, dtype=np.uint8))
    big = U.CreateScaled(packed, 0, 2.0)
    assert big.GetPixelFormat() == PF.PixelFormat_Mono12p and big.GetWidth() == 8
    dest = PyCorv.Image.Create()
    assert U.CreateScaled(packed, dest, 0, 0.5) is None and dest.GetWidth() == 2
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, U.CreateScaled, packed, 1, 2.0)
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, U.CreateScaled, packed, 0, 0.0)
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, U.CreateScaled, packed, 0, 1e30)
    with pytest.raises(TypeError, match="ImageUtility_CreateScaled"):
        U.CreateScaled(packed, 0, 1e300)  # not a 32-bit float: no overload takes it


# ---------------------------------------------------------------- normalisation

@pytest.fixture
def ramp16():
    a = (np.arange(40, dtype=np.uint16) * 100 + 1000).reshape(5, 8)
    return a, create(PF.PixelFormat_Mono16, a)


def stretch(a, lo, hi, out_lo, out_hi):
    a = np.clip(a.astype(np.float64), lo, hi)
    return out_lo + (a - lo) * (out_hi - out_lo) / (hi - lo)


def test_normalise_to_a_format(ramp16):
    a, img = ramp16
    out = U.CreateNormalized(img, PF.PixelFormat_Mono8)
    assert out.GetPixelFormat() == PF.PixelFormat_Mono8
    assert np.abs(out.GetNDArray() - stretch(a, a.min(), a.max(), 0, 255)).max() <= 0.5
    absolute = U.CreateNormalized(img, PF.PixelFormat_Mono8, PF.CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_DATA_RANGE)
    assert np.abs(absolute.GetNDArray() - stretch(a, 0, 65535, 0, 255)).max() <= 0.5
    mixed = U.CreateNormalized(img, PF.PixelFormat_Mono8, PF.CORVANTIS_SOURCE_DATA_RANGE_IMAGE_MIN_ABSOLUTE_MAX)
    assert np.abs(mixed.GetNDArray() - stretch(a, a.min(), 65535, 0, 255)).max() <= 0.5
    mixed = U.CreateNormalized(img, PF.PixelFormat_Mono8, PF.CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_MIN_IMAGE_MAX)
    assert np.abs(mixed.GetNDArray() - stretch(a, 0, a.max(), 0, 255)).max() <= 0.5


def test_normalise_dispatch_forms(ramp16):
    a, img = ramp16
    # two numbers that are floats: the range form, in the source's format
    out = U.CreateNormalized(img, 0.0, 255.0)
    assert out.GetPixelFormat() == PF.PixelFormat_Mono16
    assert np.abs(out.GetNDArray() - stretch(a, a.min(), a.max(), 0, 255)).max() <= 0.5
    # two ints: pixel format 0 (Mono8) and data range 255, which is no range
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, U.CreateNormalized, img, 0, 255)
    out = U.CreateNormalized(img, 10.0, 20.0, PF.CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_DATA_RANGE)
    assert np.abs(out.GetNDArray() - stretch(a, 0, 65535, 10, 20)).max() <= 0.5
    out = U.CreateNormalized(img, 255.0, 0.0, PF.PixelFormat_RGB8, 0)  # reversed, as colour
    assert out.GetNDArray().shape == (5, 8, 3)
    assert np.abs(out.GetNDArray()[..., 1] - stretch(a, a.min(), a.max(), 255, 0)).max() <= 0.5
    dest = create(PF.PixelFormat_Mono8, np.zeros((1, 1), np.uint8))
    assert U.CreateNormalized(img, dest) is None  # the destination's format
    assert dest.GetPixelFormat() == PF.PixelFormat_Mono8 and dest.GetWidth() == 8
    dest = PyCorv.Image.Create()
    U.CreateNormalized(img, dest, 1.0, 3.0)  # an empty destination: the source's format
    assert dest.GetPixelFormat() == PF.PixelFormat_Mono16 and dest.GetNDArray().max() == 3
    U.CreateNormalized(img, dest, 0.0, 1.0, PF.CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_DATA_RANGE)
    with pytest.raises(TypeError, match="ImageUtility_CreateNormalized"):
        U.CreateNormalized(img, "x")


def test_normalise_floats():
    f = np.array([[-2.0, 0.0], [1.0, 6.0]], np.float32)
    img = create(PF.PixelFormat_Mono32f, f)
    assert U.CreateNormalized(img, PF.PixelFormat_Mono8).GetNDArray().tolist() == [[0, 64], [96, 255]]
    unit = U.CreateNormalized(img, PF.PixelFormat_Mono32f)
    assert np.allclose(floats(unit), (f + 2) / 8)


# ---------------------------------------------------------------- colour correction

def test_ccm_texts():
    assert CCM.ColorTemperatureToString(PF.CORVANTIS_CCM_COLOR_TEMP_LED_H_AND_E_4649K) == "LED H&E 4649K"
    assert CCM.SensorToString(PF.CORVANTIS_CCM_SENSOR_IMX250) == "IMX250"
    assert CCM.TypeToString(PF.CORVANTIS_CCM_TYPE_ADVANCED) == "Advanced"
    assert CCM.ColorSpaceToString(PF.CORVANTIS_CCM_COLOR_SPACE_SRGB) == "sRGB"
    assert CCM.ApplicationToString(PF.CORVANTIS_CCM_APPLICATION_MICROSCOPY) == "Microscopy"
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, CCM.SensorToString, 99)


def test_ccm_encoding():
    code = CCM.EncryptColorCorrectionMatrix("1, 0, 0; 0 1 0, 0,0,1")
    assert code.startswith("CCM1:") and "1,0,0" not in code
    assert code == CCM.EncryptColorCorrectionMatrix("1,0,0,0,1,0,0,0,1")  # the same matrix
    assert code != CCM.EncryptColorCorrectionMatrix("1,0,0,0,1,0,0,0,0.5")
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, CCM.EncryptColorCorrectionMatrix, "1,2,3")


def test_ccm_applied():
    rgb = RNG.integers(0, 256, (6, 7, 3)).astype(np.uint8)
    settings = PyCorv.CCMSettings()
    out = CCM.CreateColorCorrected(create(PF.PixelFormat_RGB8, rgb), settings)
    assert out.GetPixelFormat() == PF.PixelFormat_RGB8
    got = out.GetNDArray()
    assert not np.array_equal(got, rgb)
    # the pixel format's order does not change the result
    bgr = CCM.CreateColorCorrected(create(PF.PixelFormat_BGR8, rgb[..., ::-1]), settings)
    assert bgr.GetPixelFormat() == PF.PixelFormat_BGR8
    assert np.array_equal(bgr.GetNDArray()[..., ::-1], got)
    # without the sRGB curve, a grey ramp keeps its order in every channel
    settings.ColorSpace = PF.CORVANTIS_CCM_COLOR_SPACE_OFF
    ramp = np.repeat(np.arange(0, 256, 8, dtype=np.uint8)[None, :, None], 3, -1)
    lin = CCM.CreateColorCorrected(create(PF.PixelFormat_RGB8, ramp), settings).GetNDArray()
    assert (np.diff(lin[0].astype(int), axis=0) >= 0).all()
    for temp in range(14):
        for kind in (0, 1):
            settings.ColorTemperature, settings.Type = temp, kind
            CCM.CreateColorCorrected(create(PF.PixelFormat_RGB8, rgb), settings)
    dest = PyCorv.Image.Create()
    assert CCM.CreateColorCorrected(create(PF.PixelFormat_BayerRG8, rgb[..., 0]), dest, settings) is None
    assert dest.GetPixelFormat() == PF.PixelFormat_RGB8
    sdk_error(PF.CORVANTIS_ERR_IM_NOT_SUPPORTED, CCM.CreateColorCorrected, create(PF.PixelFormat_Mono8, rgb[..., 0]), settings)
    settings.Sensor = 77
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, CCM.CreateColorCorrected, create(PF.PixelFormat_RGB8, rgb), settings)


# ---------------------------------------------------------------- heat maps

COLOURS = {1: (0, 0, 0), 2: (0, 0, 255), 3: (0, 255, 255), 4: (0, 255, 0), 5: (255, 255, 0),
           6: (255, 0, 0), 7: (255, 255, 255)}


def heat(values, lo, hi, low, high):
    step = 1 if low <= high else -1
    path = np.array([COLOURS[k] for k in range(low, high + step, step)], np.float64)
    t = np.clip((values.astype(np.float64) - lo) / (hi - lo), 0, 1) * (len(path) - 1)
    i = np.minimum(np.floor(t).astype(int), len(path) - 2)
    f = (t - i)[..., None]
    return path[i] + (path[i + 1] - path[i]) * f


def test_heatmap_gradient_and_range():
    a = np.arange(0, 4096, 64, dtype=np.uint16).reshape(8, 8)
    img = create(PF.PixelFormat_Mono12, a)
    out = HM.CreateHeatmap(img, 500.0, 3000.0, PF.CORVANTIS_HEATMAP_COLOR_BLACK,
                           PF.CORVANTIS_HEATMAP_COLOR_WHITE, False, 0)
    assert out.GetPixelFormat() == PF.PixelFormat_RGB8
    assert np.abs(out.GetNDArray() - heat(a, 500, 3000, 1, 7)).max() <= 1
    # reversed gradient, invalid pixels black
    out = HM.CreateHeatmap(img, 0.0, 4032.0, PF.CORVANTIS_HEATMAP_COLOR_RED, PF.CORVANTIS_HEATMAP_COLOR_BLUE, True, 64)
    want = heat(a, 0, 4032, 6, 2)
    want[a == 64] = 0
    assert np.abs(out.GetNDArray() - want).max() <= 1
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, HM.CreateHeatmap, img, 5.0, 1.0, 2, 6, False, 0)
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, HM.CreateHeatmap, img, 0.0, 1.0, 0, 6, False, 0)


def test_heatmap_library_state():
    a = np.arange(100, 164, dtype=np.uint8).reshape(8, 8)
    img = create(PF.PixelFormat_Mono8, a)
    try:
        # default: blue to red over the image's own range
        assert np.abs(HM.CreateHeatmap(img).GetNDArray() - heat(a, 100, 163, 2, 6)).max() <= 1
        HM.SetHeatmapColorGradient(PF.CORVANTIS_HEATMAP_COLOR_GREEN, PF.CORVANTIS_HEATMAP_COLOR_YELLOW)
        HM.SetHeatmapRange(110, 150)
        dest = PyCorv.Image.Create()
        assert HM.CreateHeatmap(img, dest) is None
        assert np.abs(dest.GetNDArray() - heat(a, 110, 150, 4, 5)).max() <= 1
        sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, HM.SetHeatmapRange, 9, 3)
        sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, HM.SetHeatmapColorGradient, 8, 1)
        with pytest.raises(ValueError, match="invalid null reference in method "
                                             "'ImageUtilityHeatmap_GetHeatmapRange', argument 1"):
            HM.GetHeatmapRange(None, None)
    finally:
        HM.SetHeatmapColorGradient(PF.CORVANTIS_HEATMAP_COLOR_BLUE, PF.CORVANTIS_HEATMAP_COLOR_RED)
        HM.SetHeatmapRange(0, 0)


def test_heatmap_of_floats():
    f = np.linspace(-1, 1, 16, dtype=np.float32).reshape(4, 4)
    out = HM.CreateHeatmap(create(PF.PixelFormat_Mono32f, f), -1.0, 1.0, 2, 6, False, 0)
    assert np.abs(out.GetNDArray() - heat(f, -1, 1, 2, 6)).max() <= 1


# ---------------------------------------------------------------- polarisation

# angles of the 2x2 cell: row 0 holds 90 and 45 degrees, row 1 135 and 0
AT = {0: (1, 1), 1: (0, 1), 2: (0, 0), 3: (1, 0)}


def quadrants(a):
    return [a[dy::2, dx::2].astype(np.float64) for dy, dx in (AT[q] for q in range(4))]


@pytest.fixture
def polarised():
    a = RNG.integers(0, 256, (6, 10)).astype(np.uint8)
    return a, create(PF.PixelFormat_Polarized8, a)


def test_quadrants_and_glare(polarised):
    a, img = polarised
    for q in range(4):
        out = POL.ExtractPolarQuadrant(img, q)
        assert out.GetPixelFormat() == PF.PixelFormat_Mono8
        dy, dx = AT[q]
        assert np.array_equal(out.GetNDArray(), a[dy::2, dx::2])
    glare = POL.CreateGlareReduced(img).GetNDArray()
    assert np.array_equal(glare, np.min(quadrants(a), axis=0))
    dest = PyCorv.Image.Create()
    assert POL.ExtractPolarQuadrant(img, dest, PF.CORVANTIS_POLARIZATION_QUADRANT_I45) is None
    assert dest.GetWidth() == 5
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, POL.ExtractPolarQuadrant, img, 4)
    sdk_error(PF.CORVANTIS_ERR_IM_NOT_SUPPORTED, POL.CreateGlareReduced, create(PF.PixelFormat_Mono8, a))


def test_stokes_products(polarised):
    a, img = polarised
    i0, i45, i90, i135 = quadrants(a)
    s0, s1, s2 = (i0 + i45 + i90 + i135) / 2, i0 - i90, i45 - i135
    with np.errstate(invalid="ignore", divide="ignore"):
        dolp = np.where(s0 > 0, np.sqrt(s1 ** 2 + s2 ** 2) / s0, 0)
    want = {"CreateStokesS0": s0, "CreateStokesS1": s1, "CreateStokesS2": s2,
            "CreateDolp": dolp, "CreateAolp": 0.5 * np.arctan2(s2, s1)}
    for name, ref in want.items():
        out = getattr(POL, name)(img)  # the algorithm defaults to nearest neighbour
        assert out.GetPixelFormat() == PF.PixelFormat_Mono32f
        assert np.allclose(floats(out), ref, rtol=1e-5, atol=1e-6), name
    dest = PyCorv.Image.Create()
    assert POL.CreateDolp(img, dest) is None and dest.GetPixelFormat() == PF.PixelFormat_Mono32f
    assert POL.CreateDolp(img, PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR).GetWidth() == 5
    sdk_error(PF.CORVANTIS_ERR_INVALID_PARAMETER, POL.CreateAolp, img, 77)


@pytest.mark.parametrize("fmt, bits, out", [("Polarized16", 16, "Mono16"), ("Polarized12p", 12, "Mono12")])
def test_deep_polarised_sources(fmt, bits, out):
    values = RNG.integers(0, 1 << bits, (4, 4))
    if fmt.endswith("p"):
        flat = values.reshape(-1)
        data = np.array([flat[0::2] & 0xFF, (flat[0::2] >> 8) | ((flat[1::2] & 0xF) << 4), flat[1::2] >> 4],
                        np.uint8).T.reshape(-1)
    else:
        data = values.astype(np.uint16)
    img = PyCorv.Image.Create(4, 4, 0, 0, getattr(PF, f"PixelFormat_{fmt}"), np.ascontiguousarray(data).view(np.uint8).reshape(-1))
    q = POL.ExtractPolarQuadrant(img, PF.CORVANTIS_POLARIZATION_QUADRANT_I0)
    assert q.GetPixelFormat() == getattr(PF, f"PixelFormat_{out}")
    assert np.array_equal(q.GetNDArray(), values[1::2, 1::2])


def test_polarised_bayer():
    # angle factors per cell position, one level per colour of the RGGB block mosaic
    factor = {0: 1.0, 1: 0.75, 2: 0.25, 3: 0.5}
    level = {"R": 200, "G": 120, "B": 40}
    a = np.zeros((8, 8), np.uint8)
    for y in range(8):
        for x in range(8):
            colour = "RGGB"[(y // 2) % 2 * 2 + (x // 2) % 2]
            q = [k for k, v in AT.items() if v == (y % 2, x % 2)][0]
            a[y, x] = round(level[colour] * factor[q])
    img = create(PF.PixelFormat_BayerRGPolarized8, a)
    q0 = POL.ExtractPolarQuadrant(img, 0)
    assert q0.GetPixelFormat() == PF.PixelFormat_BayerRG8
    assert np.array_equal(q0.GetNDArray(), a[1::2, 1::2])
    s0 = floats(POL.CreateStokesS0(img, PF.CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR))
    assert s0.shape == (4, 4, 3)
    i = {c: [round(level[c] * factor[q]) for q in range(4)] for c in "RGB"}
    for k, c in enumerate("RGB"):
        assert np.allclose(s0[..., k], sum(i[c]) / 2)


# ---------------------------------------------------------------- stereo

@pytest.fixture
def params():
    p = PyCorv.StereoCameraParameters()
    p.focalLength, p.baseline, p.principalPointU, p.principalPointV = 800.0, 0.1, 4.0, 3.0
    p.disparityScaleFactor, p.invalidDataValue, p.coordinateOffset = 0.25, 0.0, 0.0
    return p


def xyz(d, u, v, p):
    z = p.focalLength * p.baseline / (d * p.disparityScaleFactor + p.coordinateOffset)
    return (u - p.principalPointU) * z / p.focalLength, (v - p.principalPointV) * z / p.focalLength, z


def test_point_from_pixel(params):
    pt = PyCorv.Stereo3DPoint()
    pt.pixel.u, pt.pixel.v = 7, 1
    assert ST.Compute3DPointFromPixel(400, params, pt) is True
    assert (pt.x, pt.y, pt.z) == pytest.approx(xyz(400, 7, 1, params), rel=1e-6)
    assert ST.Compute3DPointFromPixel(0, params, pt) is False  # the invalid value
    assert (pt.x, pt.y, pt.z, pt.pixel.u) == (0, 0, 0, 7)
    assert ST.Compute3DPointFromPixel(1, params, pt) is False  # 320 m: beyond the threshold
    with pytest.raises(OverflowError, match="argument 1 of type 'uint16_t'"):
        ST.Compute3DPointFromPixel(65536, params, pt)
    with pytest.raises(OverflowError):
        ST.Compute3DPointFromPixel(-1, params, pt)


@pytest.fixture
def disparity():
    d = RNG.integers(200, 2000, (6, 8)).astype(np.uint16)
    d[2, 3] = 0
    return d


def test_point_cloud(disparity, params, tmp_path):
    grey = RNG.integers(0, 256, disparity.shape).astype(np.uint8)
    pc = PyCorv.PointCloudParameters()
    pc.decimationFactor, pc.ROIImageLeft, pc.ROIImageTop = 2, 1, 0
    cloud = ST.ComputePointCloud(create(PF.PixelFormat_Mono16, disparity), create(PF.PixelFormat_Mono8, grey),
                                 pc, params)
    want = [(u, v) for v in range(0, 6, 2) for u in range(1, 8, 2) if disparity[v, u] != 0]
    assert cloud.GetNumPoints() == len(want)
    for i, (u, v) in enumerate(want):
        p = cloud.GetPoint(i)
        assert (p.pixel.u, p.pixel.v) == (u, v) and (p.r, p.g, p.b) == (grey[v, u],) * 3
        assert (p.x, p.y, p.z) == pytest.approx(xyz(disparity[v, u], u, v, params), rel=1e-5)
    sdk_error(PF.CORVANTIS_ERR_INVALID_INDEX, cloud.GetPoint, len(want))
    # the world ROI keeps the near points only
    pc.ROIWorldCoordinatesZMax = 0.2
    into = PyCorv.PointCloud()
    assert ST.ComputePointCloud(create(PF.PixelFormat_Mono16, disparity), PyCorv.Image.Create(), pc, params,
                                into) is None
    near = [(u, v) for u, v in want if xyz(disparity[v, u], u, v, params)[2] <= 0.2]
    assert into.GetNumPoints() == len(near) and into.GetPoint(0).r == 0
    # PLY: standard header, binary little-endian, and back
    path = str(tmp_path / "cloud.ply")
    cloud.SavePointCloudAsPly(path)
    data = open(path, "rb").read()
    head, body = data.split(b"end_header\n", 1)
    assert head.startswith(b"ply\nformat binary_little_endian 1.0\n")
    assert f"element vertex {len(want)}".encode() in head
    rec = np.frombuffer(body, np.dtype([("x", "<f4"), ("y", "<f4"), ("z", "<f4"), ("r", "u1"), ("g", "u1"),
                                        ("b", "u1"), ("u", "<u4"), ("v", "<u4")]))
    assert rec["z"][0] == pytest.approx(cloud.GetPoint(0).z) and rec["u"][0] == want[0][0]
    back = PyCorv.PointCloud()
    back.LoadPointCloudFromPly(path)
    assert back.GetNumPoints() == cloud.GetNumPoints()
    for i in range(back.GetNumPoints()):
        a, b = back.GetPoint(i), cloud.GetPoint(i)
        assert (a.x, a.y, a.z, a.r, a.g, a.b, a.pixel.u, a.pixel.v) == (b.x, b.y, b.z, b.r, b.g, b.b, b.pixel.u, b.pixel.v)


def test_ply_files_of_other_writers(tmp_path):
    cloud = PyCorv.PointCloud()
    ascii_ = tmp_path / "a.ply"
    ascii_.write_text("ply\r\nformat ascii 1.0\r\ncomment other writer\r\nelement vertex 2\r\nproperty double x\r\n"
                      "property double y\r\nproperty double z\r\nproperty float red\r\nelement face 1\r\n"
                      "property list uchar int vertex_indices\r\nend_header\r\n1 2 3 1.0\r\n4 5 6 0.5\r\n3 0 1 1\r\n")
    cloud.LoadPointCloudFromPly(str(ascii_))
    assert cloud.GetNumPoints() == 2
    p = cloud.GetPoint(1)
    assert (p.x, p.y, p.z, p.r, p.g) == (4, 5, 6, 128, 0)
    big = tmp_path / "b.ply"
    big.write_bytes(b"ply\nformat binary_big_endian 1.0\nelement vertex 1\nproperty float z\nproperty float y\n"
                    b"property float x\nend_header\n" + struct.pack(">fff", 3, 2, 1))
    cloud.LoadPointCloudFromPly(str(big))
    assert (cloud.GetPoint(0).x, cloud.GetPoint(0).z) == (1, 3)


@pytest.mark.parametrize("content", [
    b"", b"ply\n", b"plx\nformat ascii 1.0\nend_header\n",
    b"ply\nformat binary_little_endian 1.0\nelement vertex 5\nproperty float x\nproperty float y\n"
    b"property float z\nend_header\n" + b"\0" * 12,
    b"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n",
    b"ply\nformat ascii 1.0\nelement vertex 99999999999\nproperty float x\nproperty float y\n"
    b"property float z\nend_header\n1 2 3\n",
    b"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
    b"end_header\n1 two 3\n",
])
def test_damaged_ply_keeps_the_points(tmp_path, content):
    cloud = PyCorv.PointCloud()
    p = PyCorv.Stereo3DPoint()
    p.x = 1.5
    cloud.AddPoint(p)
    bad = tmp_path / "bad.ply"
    bad.write_bytes(content)
    sdk_error(PF.CORVANTIS_ERR_STEREO_INVALID_PLY_FILE, cloud.LoadPointCloudFromPly, str(bad))
    assert cloud.GetNumPoints() == 1 and cloud.GetPoint(0).x == 1.5
    sdk_error(PF.CORVANTIS_ERR_STEREO_INVALID_FILENAME, cloud.LoadPointCloudFromPly, str(tmp_path / "none.ply"))


def test_point_cloud_storage_is_protected():
    with pytest.raises(RuntimeError, match="accessing protected member GetPointCloudData"):
        PyCorv.PointCloud().GetPointCloudData()
    assert _PyCorv.IPointCloud_GetPointCloudData(PyCorv.PointCloud()) is not None


def test_speckle_filter():
    d = np.full((6, 8), 1000, np.uint16)
    d[1:3, 1:3] = 3000   # a 4-pixel speckle
    d[4, 6] = 5000       # a 1-pixel speckle
    d[:, 7] = 0          # invalid column
    img = create(PF.PixelFormat_Mono16, d)
    out = ST.FilterSpeckles(img, 4, 1, 0.25, 0.0).GetNDArray()
    want = d.copy()
    want[1:3, 1:3] = 0
    want[4, 6] = 0
    assert np.array_equal(out, want)
    assert np.array_equal(img.GetNDArray(), d)  # the source is untouched
    assert np.array_equal(ST.FilterSpeckles(img, 3, 1, 0.25, 0.0).GetNDArray()[1:3, 1:3], d[1:3, 1:3])
    assert ST.FilterSpecklesFromImage(img, 4, 1, 0.25, 0.0) is None
    assert np.array_equal(img.GetNDArray(), want)
    sdk_error(PF.CORVANTIS_ERR_STEREO_INVALID_PIXEL_FORMAT, ST.FilterSpeckles,
              create(PF.PixelFormat_Mono8, d.astype(np.uint8)), 4, 1, 0.25, 0.0)
    sdk_error(PF.CORVANTIS_ERR_STEREO_SPECKLE_FILTER, ST.FilterSpeckles, img, 4, 1, 0.0, 0.0)


def test_depth_outputs_need_float_objects(disparity, params):
    img = create(PF.PixelFormat_Mono16, disparity)
    with pytest.raises(ValueError, match="invalid null reference in method "
                                         "'ImageUtilityStereo_CreateDepthImage', argument 4 of type 'float &'"):
        ST.CreateDepthImage(img, params, 0, None, None)
    px = PyCorv.ImagePixel()
    with pytest.raises(ValueError, match="argument 4 of type 'float &'"):
        ST.ComputeDistanceToPoint(img, params, px, None)
    with pytest.raises(TypeError, match="ImageUtilityStereo_CreateDepthImage"):
        ST.CreateDepthImage(img, params, 70000, None, None)  # no overload takes it


def test_depth_thresholds(params):
    get, put = _PyCorv.ImageUtilityStereo_maxDepthThresholdInMeter_get, _PyCorv.ImageUtilityStereo_maxDepthThresholdInMeter_set
    assert (get(), _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_get()) == (20, 20000)
    pt = PyCorv.Stereo3DPoint()
    assert ST.Compute3DPointFromPixel(1, params, pt) is False  # 320 m
    put(400)
    try:
        assert ST.Compute3DPointFromPixel(1, params, pt) is True and pt.z == pytest.approx(320)
    finally:
        put(20)
    with pytest.raises(OverflowError, match="maxDepthThresholdInMm' of type 'uint16_t'"):
        _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_set(65536)


def test_reference_outputs_in_cpp():
    """Depth images, distances, heat map getters and custom colour matrices return through
    C++ references that Python cannot create: their C++ checks run when built."""
    import glob
    import os
    import subprocess
    dirs = [os.environ.get("PYCORV_BUILD_DIR", ""), os.path.join(os.path.dirname(__file__), "..", "build", "*")]
    exe = next((h for d in dirs if d for h in glob.glob(os.path.join(d, "tests", "cpp", "test_processing"))), None)
    if exe is None:
        pytest.skip("C++ tests not built (configure with -DPYCORV_CPP_TESTS=ON)")
    r = subprocess.run([exe], capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
