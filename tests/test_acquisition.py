"""Acquisition from the emulated cameras, end to end: acquisition and trigger modes, stream
buffer handling, images in use, time-outs, and every pixel of the test pattern for several
pixel formats and geometries."""
import gc
import threading
import time

import numpy as np
import pytest

import _PyCorv
import PyCorv
from camera_rig import COLOR, MONO, Rig

E = PyCorv.CorvantisException
@pytest.fixture
def mono():
    rig = Rig(MONO)
    rig.cam.Width.SetValue(64)
    rig.cam.Height.SetValue(24)
    yield rig
    rig.close()


@pytest.fixture
def color():
    rig = Rig(COLOR)
    rig.cam.Width.SetValue(32)
    rig.cam.Height.SetValue(16)
    yield rig
    rig.close()


def counters(cam):
    tl = cam.TLStream
    return {k: getattr(tl, "Stream%sFrameCount" % k).GetValue()
            for k in ("Started", "Received", "Delivered", "Lost", "Dropped", "Incomplete")}


def grab(cam, timeout=1000, stream=0):
    """One image as (frame ID, array) with the image released."""
    img = cam.GetNextImage(timeout, stream)
    try:
        return img.GetFrameID(), img.GetNDArray()
    finally:
        img.Release()


def ids_until_timeout(cam):
    ids = []
    while True:
        try:
            img = cam.GetNextImage(150)
        except E:
            assert E.errorcode == PyCorv.CORVANTIS_ERR_TIMEOUT
            return ids
        ids.append(img.GetFrameID())
        img.Release()


def software_trigger(cam):
    cam.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    cam.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    cam.TriggerSource.SetValue(PyCorv.TriggerSource_Software)


# ------------------------------------------------------------------ the test pattern
def component_of(layout):
    return {"R": 0, "G": 1, "B": 2}[layout]


def scene(w, h, f, *, s=0, ox=0, oy=0, bin_=(1, 1), dec=(1, 1), rev=(False, False), bits=8,
          k=65536, comp=0, average=True):
    """The emulated scene for one component: comp is an int or an (h, w) array."""
    m = (1 << bits) - 1
    x, y = np.arange(w), np.arange(h)
    xr = w - 1 - x if rev[0] else x
    yr = h - 1 - y if rev[1] else y
    sx = ((ox + xr) * bin_[0] * dec[0]).astype(np.int64)
    sy = ((oy + yr) * bin_[1] * dec[1]).astype(np.int64)
    total = np.zeros((h, w), dtype=np.int64)
    for b in range(bin_[1]):
        for a in range(bin_[0]):
            base = (sx[None, :] + a + sy[:, None] + b + f + 64 * np.asarray(comp) + 16 * s) & m
            total += np.minimum(m, (base * k) >> 16)
    n = bin_[0] * bin_[1]
    return total // n if average else np.minimum(m, total)


def bayer_components(w, h, layout="RGGB"):
    c = np.empty((h, w), dtype=np.int64)
    for j in range(2):
        for i in range(2):
            c[j::2, i::2] = component_of(layout[2 * j + i])
    return c


def unpack_lsb(raw, bits, count):
    bitsarr = np.unpackbits(raw, bitorder="little")[:count * bits].reshape(count, bits)
    return (bitsarr.astype(np.int64) << np.arange(bits)).sum(axis=1)


def unpack_gev(raw, bits, count):
    t = raw.reshape(-1, 3).astype(np.int64)
    lo = bits - 8
    v0 = (t[:, 0] << lo) | (t[:, 1] & ((1 << lo) - 1))
    v1 = (t[:, 2] << lo) | ((t[:, 1] >> 4) & ((1 << lo) - 1))
    return np.stack([v0, v1], axis=1).reshape(-1)[:count]


def pixels(img, fmt_name):
    """The pixel values of an acquired image, unpacked, as (h, w) or (h, w, c)."""
    w, h = img.GetWidth(), img.GetHeight()
    if fmt_name.endswith("p"):
        bits = int(fmt_name.rstrip("p")[-2:])
        return unpack_lsb(img.GetData(), bits, w * h).reshape(h, w)
    if fmt_name.endswith("Packed"):
        bits = int(fmt_name[:-len("Packed")][-2:])
        return unpack_gev(img.GetData(), bits, w * h).reshape(h, w)
    return img.GetNDArray().astype(np.int64)


@pytest.mark.parametrize("fmt, bits", [("Mono8", 8), ("Mono10", 10), ("Mono10p", 10),
                                       ("Mono10Packed", 10), ("Mono12p", 12), ("Mono12Packed", 12),
                                       ("Mono16", 16)])
def test_every_pixel_of_mono_formats(mono, fmt, bits):
    cam = mono.cam
    cam.PixelFormat.SetValue(getattr(PyCorv, "PixelFormat_" + fmt))
    cam.OffsetX.SetValue(8)
    cam.OffsetY.SetValue(3)
    cam.BeginAcquisition()
    for _ in range(2):
        img = cam.GetNextImage(1000)
        f = img.GetFrameID()
        assert img.GetPixelFormat() == getattr(PyCorv, "PixelFormat_" + fmt)
        np.testing.assert_array_equal(pixels(img, fmt), scene(64, 24, f, ox=8, oy=3, bits=bits))
        img.Release()


@pytest.mark.parametrize("fmt, layout", [("BayerRG8", "RGGB"), ("BayerRG12p", "RGGB"),
                                         ("RGB8", "RGB"), ("BGRa8", "BGRa"), ("RGB16", "RGB")])
def test_every_pixel_of_color_formats(color, fmt, layout):
    cam = color.cam
    cam.PixelFormat.SetValue(getattr(PyCorv, "PixelFormat_" + fmt))
    cam.BeginAcquisition()
    img = cam.GetNextImage(1000)
    f, got = img.GetFrameID(), pixels(img, fmt)
    img.Release()
    bits = 16 if fmt.endswith("16") else 12 if "12" in fmt else 8
    if fmt.startswith("Bayer"):
        want = scene(32, 16, f, bits=bits, comp=bayer_components(32, 16, layout))
    else:
        want = np.stack([scene(32, 16, f, bits=bits, comp=component_of(ch)) if ch != "a"
                         else np.full((16, 32), (1 << bits) - 1) for ch in layout], axis=2)
    np.testing.assert_array_equal(got, want)


@pytest.mark.parametrize("settings, expect", [
    (dict(ReverseX=True), dict(rev=(True, False))),
    (dict(ReverseX=True, ReverseY=True), dict(rev=(True, True))),
    (dict(BinningHorizontal=2, BinningVertical=2), dict(bin_=(2, 2))),
    (dict(BinningHorizontal=2, BinningHorizontalMode="Sum"), dict(bin_=(2, 1), average=False)),
    (dict(DecimationVertical=4), dict(dec=(1, 4))),
    (dict(ExposureTime=5000.0), dict(k=32768)),
    (dict(ExposureTime=20000.0), dict(k=131072)),
    (dict(Gain=6.0), dict(k=int(round(65536 * 10 ** 0.3)))),
])
def test_geometry_and_brightness_follow_the_features(mono, settings, expect):
    cam = mono.cam
    for name, value in settings.items():
        node = getattr(cam, name)
        if isinstance(value, str):
            value = getattr(PyCorv, "%s_%s" % (name, value))
        node.SetValue(value)
    cam.BeginAcquisition()
    img = cam.GetNextImage(1000)
    f, got = img.GetFrameID(), img.GetNDArray()
    img.Release()
    assert got.shape == (24, 64)
    np.testing.assert_array_equal(got, scene(64, 24, f, **expect))


@pytest.mark.parametrize("pattern, formula", [
    ("Increment", lambda x, y, f: (x + y + f) & 255),
    ("SensorTestPattern", lambda x, y, f: (x + y) & 255),
    ("VariableFrameSequence", lambda x, y, f: f & 255 + 0 * x * y),
])
def test_test_patterns(mono, pattern, formula):
    cam = mono.cam
    cam.TestPattern.SetValue(getattr(PyCorv, "TestPattern_" + pattern))
    cam.ExposureTime.SetValue(3000.0)  # test patterns ignore the exposure
    cam.BeginAcquisition()
    for _ in range(2):
        f, a = grab(cam)
        y, x = np.mgrid[0:24, 0:64]
        np.testing.assert_array_equal(a, formula(x, y, f) * np.ones_like(a))


def test_geometry_changes_between_acquisitions(mono):
    cam = mono.cam
    cam.BeginAcquisition()
    assert grab(cam)[1].shape == (24, 64)
    with pytest.raises(E):  # payload settings are locked while streaming
        cam.Width.SetValue(32)
    cam.OffsetX.SetValue(4)  # the offset is not: the next frames follow it
    ids = [grab(cam) for _ in range(cam.TLStream.StreamBufferCountManual.GetValue() + 1)]
    f, a = ids[-1]
    np.testing.assert_array_equal(a, scene(64, 24, f, ox=4))
    cam.EndAcquisition()
    cam.Width.SetValue(32)
    cam.Height.SetValue(10)
    cam.BeginAcquisition()
    f, a = grab(cam)
    assert f == 0 and a.shape == (10, 32)
    np.testing.assert_array_equal(a, scene(32, 10, 0, ox=4))


# ------------------------------------------------------------------ modes
def test_continuous_frames_are_consecutive(mono):
    cam = mono.cam
    cam.BeginAcquisition()
    assert cam.IsStreaming() and cam.GetActiveNumDataStreams() == 1
    assert [grab(cam)[0] for _ in range(25)] == list(range(25))
    assert counters(cam)["Lost"] == 0


@pytest.mark.parametrize("mode, count, expect", [
    ("SingleFrame", None, [0]),
    ("MultiFrame", 4, [0, 1, 2, 3]),
])
def test_single_and_multi_frame(mono, mode, count, expect):
    cam = mono.cam
    cam.AcquisitionMode.SetValue(getattr(PyCorv, "AcquisitionMode_" + mode))
    if count:
        cam.AcquisitionFrameCount.SetValue(count)
    cam.BeginAcquisition()
    assert ids_until_timeout(cam) == expect
    cam.AcquisitionStart.Execute()  # a new start delivers the frames again
    assert len(ids_until_timeout(cam)) == len(expect)


def test_acquisition_stop_and_start_commands(mono):
    cam = mono.cam
    cam.BeginAcquisition()
    grab(cam)
    cam.AcquisitionStop.Execute()
    ids_until_timeout(cam)  # what was queued before the stop
    with pytest.raises(E):
        cam.GetNextImage(100)
    cam.AcquisitionStart.Execute()
    grab(cam)


def test_software_trigger(mono):
    cam = mono.cam
    assert not _PyCorv.IsAvailable(cam.TriggerSoftware.GetAccessMode())
    software_trigger(cam)
    assert _PyCorv.IsAvailable(cam.TriggerSoftware.GetAccessMode())
    cam.BeginAcquisition()
    with pytest.raises(E):
        cam.GetNextImage(100)
    assert E.errorcode == PyCorv.CORVANTIS_ERR_TIMEOUT
    for _ in range(3):
        cam.TriggerSoftware.Execute()
    assert ids_until_timeout(cam) == [0, 1, 2]
    cam.TriggerSource.SetValue(PyCorv.TriggerSource_Line0)
    assert not _PyCorv.IsAvailable(cam.TriggerSoftware.GetAccessMode())
    with pytest.raises(E):
        cam.TriggerSoftware.Execute()


def wait_for(cond, seconds=5.0):
    end = time.monotonic() + seconds
    while not cond():
        assert time.monotonic() < end, "timed out"
        time.sleep(0.005)


@pytest.mark.parametrize("mode, ids, lost, dropped", [
    ("OldestFirst", [0, 1, 2], 2, 0),
    ("OldestFirstOverwrite", [2, 3, 4], 0, 2),
    ("NewestOnly", [4], 0, 4),
    ("NewestFirst", [4, 3, 2], 0, 2),
])
def test_buffer_handling_modes(mono, mode, ids, lost, dropped):
    cam = mono.cam
    cam.TLStream.StreamBufferCountManual.SetValue(3)
    cam.TLStream.StreamBufferHandlingMode.SetValue(getattr(PyCorv, "StreamBufferHandlingMode_" + mode))
    software_trigger(cam)
    cam.BeginAcquisition()
    for _ in range(5):
        cam.TriggerSoftware.Execute()
    wait_for(lambda: counters(cam)["Received"] + counters(cam)["Lost"] == 5)
    assert ids_until_timeout(cam) == ids
    c = counters(cam)
    assert (c["Started"], c["Lost"], c["Dropped"], c["Delivered"]) == (5, lost, dropped, len(ids))
    assert cam.GetNumImagesInUse() == 0


def test_frame_rate_limits_the_stream(mono):
    cam = mono.cam
    cam.AcquisitionFrameRateEnable.SetValue(True)
    cam.AcquisitionFrameRate.SetValue(40.0)
    assert cam.AcquisitionResultingFrameRate.GetValue() == pytest.approx(40.0)
    cam.BeginAcquisition()
    stamps = []
    for _ in range(4):
        img = cam.GetNextImage(1000)
        stamps.append(img.GetTimeStamp())
        img.Release()
    gaps = np.diff(stamps)
    assert (gaps > 15e6).all()  # 25 ms apart, with room for a busy machine


def test_incomplete_frames(mono):
    cam = mono.cam
    node = PyCorv.CIntegerPtr(cam.GetNodeMap().GetNode("EmuIncompleteFrameInterval"))
    node.SetValue(2)
    cam.BeginAcquisition()
    for k in range(4):
        img = cam.GetNextImage(1000)
        f, a = img.GetFrameID(), img.GetNDArray()
        assert img.IsIncomplete() == (k % 2 == 1)
        want = scene(64, 24, f)
        if k % 2:
            assert img.GetImageStatus() == PyCorv.CORVANTIS_IMAGE_STATUS_MISSING_PACKETS
            assert img.GetValidPayloadSize() == 64 * 12
            want[12:] = 0
        np.testing.assert_array_equal(a, want)
        img.Release()
    cam.EndAcquisition()
    c = counters(cam)  # the odd frame IDs, among all frames the stream received
    assert c["Incomplete"] == c["Received"] // 2 >= 2


# ------------------------------------------------------------------ images in use, time-outs
def test_images_in_use_until_released(mono):
    cam = mono.cam
    cam.BeginAcquisition()
    held = [cam.GetNextImage(1000) for _ in range(3)]
    assert cam.GetNumImagesInUse() == 3 and all(i.IsInUse() for i in held)
    held[0].Release()
    assert cam.GetNumImagesInUse() == 2 and not held[0].IsInUse()
    assert held[0].GetWidth() == 0  # a released image no longer shows the stream's buffer
    del held[1]  # dropped without Release: the SDK releases it
    gc.collect()
    assert cam.GetNumImagesInUse() == 1
    with pytest.raises(E):
        mono.system.ReleaseInstance()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_RESOURCE_IN_USE
    held[-1].Release()
    assert cam.GetNumImagesInUse() == 0


def test_released_buffers_are_reused_without_loss(mono):
    cam = mono.cam
    cam.TLStream.StreamBufferCountManual.SetValue(2)
    cam.BeginAcquisition()
    for expected in range(20):
        img = cam.GetNextImage(1000)
        assert img.GetFrameID() == expected
        del img  # never released explicitly
    assert counters(cam)["Lost"] == 0


def test_time_out_releases_the_interpreter(mono):
    cam = mono.cam
    software_trigger(cam)
    cam.BeginAcquisition()
    ticks = []
    t = threading.Thread(target=lambda: [ticks.append(time.sleep(0.01)) for _ in range(10)])
    t.start()
    with pytest.raises(E):
        cam.GetNextImage(300)
    t.join()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_TIMEOUT and len(ticks) == 10


def test_get_next_image_wakes_on_a_trigger_from_another_thread(mono):
    cam = mono.cam
    software_trigger(cam)
    cam.BeginAcquisition()
    threading.Timer(0.05, cam.TriggerSoftware.Execute).start()
    assert cam.GetNextImage(5000).GetFrameID() == 0


@pytest.mark.parametrize("call", [
    lambda c: c.GetNextImage(100),
    lambda c: c.EndAcquisition(),
])
def test_refused_when_not_streaming(mono, call):
    with pytest.raises(E):
        call(mono.cam)


@pytest.mark.parametrize("args", [(-1,), (1.5,), (1000, -1), ("x",), (1, 2, 3)])
def test_get_next_image_overloads(mono, args):
    with pytest.raises(TypeError) as ei:
        _PyCorv._SWIG_CamPtr_GetNextImage(mono.cam, *args)
    assert str(ei.value).endswith(
        "Wrong number or type of arguments for overloaded function '_SWIG_CamPtr_GetNextImage'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::CameraBase::GetNextImage(uint64_t,uint64_t)\n"
        "    Corvantis::CameraBase::GetNextImage(uint64_t)\n"
        "    Corvantis::CameraBase::GetNextImage()\n")


def test_stream_index_out_of_range(mono):
    mono.cam.BeginAcquisition()
    with pytest.raises(E):
        mono.cam.GetNextImage(100, 1)
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_INDEX


def test_user_buffer_ownership_without_buffers_is_refused(mono):
    cam = mono.cam
    cam.SetUserBuffers(None, 0)
    assert cam.GetUserBufferCount() == 0
    cam.SetBufferOwnership(PyCorv.CORVANTIS_BUFFER_OWNERSHIP_USER)
    with pytest.raises(E):
        cam.BeginAcquisition()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_BUFFER and not cam.IsStreaming()
    with pytest.raises(TypeError) as ei:
        cam.SetUserBuffers(bytearray(16), 16)
    assert "SetUserBuffers(void *const,uint64_t)" in str(ei.value)
    assert "SetUserBuffers(void **const,uint64_t const,uint64_t const)" in str(ei.value)


def test_unlocking_by_hand_cannot_outgrow_the_buffers(mono):
    cam = mono.cam
    cam.BeginAcquisition()
    cam.TLParamsLocked.SetValue(0)  # behind the host's back
    cam.Width.SetValue(cam.Width.GetMax())
    cam.PixelFormat.SetValue(PyCorv.PixelFormat_Mono16)
    for _ in range(cam.TLStream.StreamBufferCountManual.GetValue() + 2):
        f, a = grab(cam)
    assert a.shape == (24, 64) and a.dtype == np.uint8  # frames keep the acquisition's shape
    np.testing.assert_array_equal(a, scene(64, 24, f))


def test_images_outlive_their_camera():
    rig = Rig(MONO)
    cam = rig.cam
    cam.Width.SetValue(16)
    cam.Height.SetValue(4)
    cam.BeginAcquisition()
    img = cam.GetNextImage(1000)
    f, kept = img.GetFrameID(), img.GetNDArray()
    cam.EndAcquisition()
    cam.DeInit()
    np.testing.assert_array_equal(img.GetNDArray(), kept)  # still readable, still in use
    assert cam.GetNumImagesInUse() == 1
    img.Release()
    assert img.GetNDArray().size == 0
    np.testing.assert_array_equal(kept, scene(16, 4, f))
    cam.Init()
    del cam
    rig.close()
