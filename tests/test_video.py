"""Video recording: files written through the recorder are read back with ffprobe and
ffmpeg (frame count, size, frame rate, codec, and the pixels of uncompressed files),
input formats, file splitting, and the refusals that must leave a recording intact."""
import gc
import json
import os
import re
import shutil
import subprocess

import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException

pytestmark = pytest.mark.skipif(not (shutil.which("ffprobe") and shutil.which("ffmpeg")),
                                reason="ffprobe/ffmpeg not installed (scripts/setup.sh installs them)")


# ---------------------------------------------------------------- helpers

def image(fmt, data, w=None, h=None):
    data = np.ascontiguousarray(data)
    return PyCorv.Image.Create(w or data.shape[1], h or data.shape[0], 0, 0, fmt, data)


def frames(n, h, w, channels=3, seed=0):
    """n distinct 8-bit frames."""
    y, x = np.mgrid[0:h, 0:w]
    out = []
    for i in range(n):
        planes = [(x * 7 + y * 3 + i * 11 + c * 50) % 256 for c in range(channels)]
        out.append(np.stack(planes, axis=-1).astype(np.uint8).squeeze())
    return out


def probe(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                        "-show_entries", "stream=codec_name,width,height,avg_frame_rate,nb_read_frames,pix_fmt"
                        ":format=format_name", "-of", "json", str(path)],
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    info = json.loads(r.stdout)
    s = info["streams"][0]
    return dict(format=info["format"]["format_name"], codec=s["codec_name"], width=s["width"],
                height=s["height"], rate=s["avg_frame_rate"], frames=int(s["nb_read_frames"]),
                pix_fmt=s["pix_fmt"])


def payload(path):
    """Bytes of encoded video in the file (the container's own overhead left out)."""
    r = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                        "-of", "csv=p=0", str(path)], capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return sum(int(x) for x in r.stdout.split())


def decode(path, pix_fmt, h, w):
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-f", "rawvideo", "-pix_fmt", pix_fmt, "-"],
                       capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    ch = {"gray": 1, "rgb24": 3, "bgr24": 3}[pix_fmt]
    return np.frombuffer(r.stdout, np.uint8).reshape(-1, h, w, ch).squeeze(-1 if ch == 1 else ())


def option(kind, **fields):
    opt = {"avi": PyCorv.AVIOption, "mjpg": PyCorv.MJPGOption, "h264": PyCorv.H264Option}[kind]()
    for k, v in fields.items():
        setattr(opt, k, v)
    return opt


def record(path, opt, images):
    v = PyCorv.CorvVideo()
    v.Open(str(path), opt)
    for img in images:
        v.Append(img)
    v.Close()


def sdk_error(code, fn, *args):
    with pytest.raises(E) as ei:
        fn(*args)
    assert E.errorcode == code, str(ei.value)
    return ei


# ---------------------------------------------------------------- files and their content

@pytest.mark.parametrize("fmt, channels, pix_fmt, stored", [
    (PyCorv.PixelFormat_RGB8, 3, "rgb24", "bgr24"),
    (PyCorv.PixelFormat_BGR8, 3, "bgr24", "bgr24"),
    (PyCorv.PixelFormat_Mono8, 1, "gray", "gray"),
])
def test_uncompressed_avi_keeps_every_pixel(tmp_path, fmt, channels, pix_fmt, stored):
    # 30 pixels of 3 bytes: BGR rows need padding to 4 bytes in the file
    src = frames(4, 6, 30, channels)
    path = tmp_path / "raw.avi"
    record(path, option("avi", frameRate=10.0), [image(fmt, f) for f in src])
    assert probe(path) == dict(format="avi", codec="rawvideo", width=30, height=6, rate="10/1", frames=4,
                               pix_fmt=stored)
    np.testing.assert_array_equal(decode(path, pix_fmt, 6, 30), np.stack(src))


ENCODED = [
    ("mjpg", dict(quality=90), "x.avi", "avi", "mjpeg", "2997/100"),
    ("h264", dict(crf=18), "x.avi", "avi", "h264", "2997/100"),
    ("h264", dict(crf=18, useMP4=True), "x.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "2997/100"),
]


@pytest.mark.parametrize("kind, fields, name, container, codec, rate", ENCODED)
def test_encoded_files_play_back(tmp_path, kind, fields, name, container, codec, rate):
    src = frames(12, 48, 64)
    path = tmp_path / name
    record(path, option(kind, frameRate=29.97, **fields), [image(PyCorv.PixelFormat_RGB8, f) for f in src])
    info = probe(path)
    assert (info["format"], info["codec"], info["width"], info["height"], info["rate"], info["frames"]) == \
        (container, codec, 64, 48, rate, 12)
    got = decode(path, "rgb24", 48, 64).astype(int)
    # lossy, but each frame is the image that went in, in order
    for i, f in enumerate(src):
        assert np.abs(got[i] - f).mean() < 12, i


@pytest.mark.parametrize("kind, coarse, fine", [
    ("mjpg", dict(quality=5), dict(quality=95)),
    ("h264", dict(crf=45, bitrate=0), dict(crf=5, bitrate=0)),
])
def test_quality_settings_reach_the_encoder(tmp_path, kind, coarse, fine):
    src = [image(PyCorv.PixelFormat_RGB8, f) for f in frames(4, 64, 64)]
    sizes = []
    for i, fields in enumerate((coarse, fine)):
        path = tmp_path / f"{i}.avi"
        record(path, option(kind, **fields), src)
        sizes.append(payload(path))
    assert sizes[1] > 2 * sizes[0]


def test_bitrate_caps_the_h264_rate(tmp_path):
    rng = np.random.default_rng(2)
    src = [image(PyCorv.PixelFormat_Mono8, rng.integers(0, 256, (96, 128), np.uint8)) for _ in range(30)]
    sizes = []
    for bitrate in (0, 100000):
        path = tmp_path / f"{bitrate}.mp4"
        record(path, option("h264", crf=10, bitrate=bitrate, useMP4=True, frameRate=30.0), src)
        sizes.append(payload(path))
    # a second at 100 kbit/s is far below what fine noise needs
    assert sizes[1] < sizes[0] / 4


W, H = 16, 8
RGB = (200, 100, 50)


def uniform(name):
    """Pixels whose true colour is RGB (mono: its red value), in the named format."""
    bits = int(re.search(r"\d+", name).group())
    scale = lambda v: int(round(v / 255 * ((1 << bits) - 1)))  # noqa: E731
    dtype = np.uint8 if bits == 8 else np.uint16
    v = scale(RGB[0])
    if name == "Mono12Packed":  # two pixels in three bytes
        return np.tile(np.array([v >> 4, (v & 15) | (v & 15) << 4, v >> 4], np.uint8), (H, W // 2))
    if name == "Mono10p":  # bit stream, least significant bit first
        return np.packbits([(v >> k) & 1 for k in range(10)] * (W * H), bitorder="little")
    if name.startswith("Mono"):
        return np.full((H, W), scale(RGB[0]), dtype)
    if name.startswith("Bayer"):
        pattern = name[5:7]
        cfa = {"RG": "RGGB", "GB": "GBRG", "GR": "GRBG", "BG": "BGGR"}[pattern]
        val = dict(zip("RGB", map(scale, RGB)))
        data = np.empty((H, W), dtype)
        for dy in range(2):
            for dx in range(2):
                data[dy::2, dx::2] = val[cfa[dy * 2 + dx]]
        return data
    order = re.match(r"\D+", name).group()  # RGB, BGR, RGBa, BGRa
    comp = dict(zip("RGB", map(scale, RGB)), a=(1 << bits) - 1)
    return np.tile(np.array([comp[c] for c in order], dtype), (H, W, 1))


@pytest.mark.parametrize("name", [
    "Mono8", "Mono10", "Mono12", "Mono16", "BayerRG8", "BayerGB8", "BayerGR12", "BayerBG16",
    "RGB8", "BGR8", "RGBa8", "BGRa8", "RGB10", "BGR12", "RGB16", "BGR16", "RGBa16", "Mono12Packed", "Mono10p",
])
def test_input_formats_are_converted(tmp_path, name):
    fmt = getattr(PyCorv, "PixelFormat_" + name)
    path = tmp_path / "in.avi"
    record(path, option("avi"), [image(fmt, uniform(name), W, H)])
    got = decode(path, "rgb24", H, W).astype(int)
    want = (RGB[0],) * 3 if name.startswith("Mono") else RGB
    # the border of a demosaiced mosaic may differ
    inner = got[0, 2:-2, 2:-2] if name.startswith("Bayer") else got[0]
    assert np.abs(inner - np.array(want)).max() <= 2


def test_mono_and_colour_images_mix_in_one_file(tmp_path):
    path = tmp_path / "mix.avi"
    grey = np.full((H, W), 90, np.uint8)
    colour = np.tile(np.array([10, 20, 30], np.uint8), (H, W, 1))
    record(path, option("avi"), [image(PyCorv.PixelFormat_RGB8, colour), image(PyCorv.PixelFormat_Mono8, grey)])
    got = decode(path, "rgb24", H, W)
    assert (got[0] == [10, 20, 30]).all() and (got[1] == 90).all()


def test_size_from_the_option_or_the_first_image(tmp_path):
    small, big = np.zeros((8, 16), np.uint8), np.zeros((16, 32), np.uint8)
    for fields, first, refused in [({}, small, big), (dict(width=32, height=16), big, small)]:
        path = tmp_path / "s.avi"
        v = PyCorv.CorvVideo()
        v.Open(str(path), option("mjpg", **fields))
        if fields:
            sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, v.Append, image(PyCorv.PixelFormat_Mono8, refused))
        v.Append(image(PyCorv.PixelFormat_Mono8, first))
        err = sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, v.Append, image(PyCorv.PixelFormat_Mono8, refused))
        assert "but the video is" in str(err.value)
        v.Append(image(PyCorv.PixelFormat_Mono8, first))  # the refusal lost nothing
        v.Close()
        info = probe(path)
        assert (info["width"], info["height"], info["frames"]) == (first.shape[1], first.shape[0], 2)


# ---------------------------------------------------------------- splitting

@pytest.mark.parametrize("kind, fields, name, n", [
    ("avi", {}, "rec.avi", 10),
    ("h264", dict(crf=0, bitrate=0, useMP4=True), "rec.mp4", 16),
])
def test_maximum_file_size_splits_into_numbered_files(tmp_path, kind, fields, name, n):
    rng = np.random.default_rng(3)
    src = [rng.integers(0, 256, (240, 320, 3), np.uint8) for _ in range(n)]  # noise: ~110 kB+ per frame
    v = PyCorv.CorvVideo()
    v.SetMaximumFileSize(1)
    v.Open(str(tmp_path / name), option(kind, **fields))
    for f in src:
        v.Append(image(PyCorv.PixelFormat_RGB8, f))
    v.Close()
    stem, ext = os.path.splitext(name)
    files = [name] + [f"{stem}-{i:04d}{ext}" for i in range(1, len(os.listdir(tmp_path)))]
    assert len(files) >= 2
    assert sorted(os.listdir(tmp_path)) == sorted(files)
    counts = []
    for f in files:
        assert (tmp_path / f).stat().st_size <= 1024 * 1024
        counts.append(probe(tmp_path / f)["frames"])
    assert sum(counts) == n and min(counts) >= 1


def test_names_are_plain_file_names(tmp_path):
    d = tmp_path / "a.b"
    d.mkdir()
    src = [np.full((240, 320, 3), i, np.uint8) for i in range(7)]
    for name in (".hidden", "plain", "pipe:1.avi"):
        v = PyCorv.CorvVideo()
        v.SetMaximumFileSize(1)
        v.Open(str(d / name), option("avi"))
        for f in src:
            v.Append(image(PyCorv.PixelFormat_RGB8, f))
        v.Close()
    assert sorted(os.listdir(d)) == [".hidden", ".hidden-0001", "pipe:1-0001.avi", "pipe:1.avi", "plain",
                                     "plain-0001"]


# ---------------------------------------------------------------- refusals and the recorder's life

def test_open_refusals_leave_the_recorder_usable(tmp_path):
    v = PyCorv.CorvVideo()
    for opt, code in [
        (option("avi", frameRate=0.0), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("avi", frameRate=float("nan")), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("mjpg", quality=0), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("mjpg", quality=101), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("h264", crf=52), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("h264", width=33, height=16), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
        (option("avi", width=20000, height=16), PyCorv.CORVANTIS_ERR_INVALID_PARAMETER),
    ]:
        sdk_error(code, v.Open, str(tmp_path / "r.avi"), opt)
    for path in (tmp_path / "missing" / "r.avi", tmp_path, ""):
        sdk_error(PyCorv.CORVANTIS_ERR_IO if path else PyCorv.CORVANTIS_ERR_INVALID_PARAMETER,
                  v.Open, str(path), option("avi"))
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, v.Open, None, option("avi"))
    assert os.listdir(tmp_path) == []
    record(tmp_path / "ok.avi", option("avi"), [image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8))])
    assert probe(tmp_path / "ok.avi")["frames"] == 1


def test_second_open_is_refused_and_the_first_file_goes_on(tmp_path):
    v = PyCorv.CorvVideo()
    v.Open(str(tmp_path / "first.avi"), option("avi"))
    v.Append(image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8)))
    sdk_error(PyCorv.CORVANTIS_ERR_RESOURCE_IN_USE, v.Open, str(tmp_path / "second.avi"), option("mjpg"))
    v.Append(image(PyCorv.PixelFormat_Mono8, np.ones((4, 4), np.uint8)))
    v.Close()
    assert sorted(os.listdir(tmp_path)) == ["first.avi"]
    assert probe(tmp_path / "first.avi")["frames"] == 2


def test_append_refusals(tmp_path):
    v = PyCorv.CorvVideo()
    mono = image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8))
    sdk_error(PyCorv.CORVANTIS_ERR_NOT_INITIALIZED, v.Append, mono)
    v.Close()  # not open: nothing to do
    v.Open(str(tmp_path / "r.mp4"), option("h264", useMP4=True))
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, v.Append, PyCorv.Image.Create())  # no pixels
    sdk_error(PyCorv.CORVANTIS_ERR_IM_NOT_SUPPORTED, v.Append,  # 3D points are no picture
              image(PyCorv.PixelFormat_Coord3D_ABC32f, np.zeros(4 * 4 * 12, np.uint8), 4, 4))
    sdk_error(PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, v.Append,  # H.264 needs even sizes
              image(PyCorv.PixelFormat_Mono8, np.zeros((5, 4), np.uint8)))
    v.Append(mono)
    v.Close()
    sdk_error(PyCorv.CORVANTIS_ERR_NOT_INITIALIZED, v.Append, mono)
    assert probe(tmp_path / "r.mp4")["frames"] == 1


def test_files_get_their_name_only_when_complete(tmp_path):
    v = PyCorv.CorvVideo()
    v.Open(str(tmp_path / "r.avi"), option("avi"))
    v.Append(image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8)))
    assert os.listdir(tmp_path) == ["r.avi.partial"]
    v.Close()
    assert os.listdir(tmp_path) == ["r.avi"]
    # no image, no file
    v.Open(str(tmp_path / "empty.avi"), option("avi"))
    v.Close()
    assert os.listdir(tmp_path) == ["r.avi"]


def test_failed_recording_leaves_no_file_under_the_final_name(tmp_path):
    d = tmp_path / "gone"
    d.mkdir()
    v = PyCorv.CorvVideo()
    v.Open(str(d / "r.avi"), option("avi"))
    v.Append(image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8)))
    shutil.rmtree(d)
    sdk_error(PyCorv.CORVANTIS_ERR_IO, v.Close)
    assert not d.exists()
    v.Close()  # the failed recording is over
    record(tmp_path / "again.avi", option("avi"), [image(PyCorv.PixelFormat_Mono8, np.zeros((4, 4), np.uint8))])


def test_deleting_an_open_recorder_finishes_its_file(tmp_path):
    v = PyCorv.CorvVideo()
    v.Open(str(tmp_path / "r.mp4"), option("h264", useMP4=True))
    for f in frames(5, 16, 16):
        v.Append(image(PyCorv.PixelFormat_RGB8, f))
    del v
    gc.collect()
    assert os.listdir(tmp_path) == ["r.mp4"]
    assert probe(tmp_path / "r.mp4")["frames"] == 5


# ---------------------------------------------------------------- argument conversion

def test_open_dispatch_and_argument_errors(tmp_path):
    v = PyCorv.CorvVideo()
    with pytest.raises(ValueError) as ei:
        v.Open(str(tmp_path / "r.avi"), None)
    assert str(ei.value) == ("invalid null reference in method 'CorvVideo_Open', argument 3 of type "
                             "'Corvantis::Video::H264Option &'")
    with pytest.raises(TypeError) as ei:
        v.Open(str(tmp_path / "r.png"), PyCorv.PNGOption())
    assert str(ei.value) == (
        "Wrong number or type of arguments for overloaded function 'CorvVideo_Open'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::Video::CorvVideo::Open(char const *,Corvantis::Video::AVIOption &)\n"
        "    Corvantis::Video::CorvVideo::Open(char const *,Corvantis::Video::MJPGOption &)\n"
        "    Corvantis::Video::CorvVideo::Open(char const *,Corvantis::Video::H264Option &)\n")
    with pytest.raises(ValueError, match="invalid null reference in method 'CorvVideo_Append', argument 2 of "
                                         "type 'Corvantis::ImagePtr'"):
        v.Append(None)
    with pytest.raises(TypeError, match="in method 'CorvVideo_Append', argument 2 of type 'Corvantis::ImagePtr'"):
        v.Append(PyCorv.AVIOption())
    with pytest.raises(OverflowError):
        v.SetMaximumFileSize(-1)
    # each option record reaches its own Open
    for kind, codec in [("avi", "rawvideo"), ("mjpg", "mjpeg"), ("h264", "h264")]:
        _PyCorv.CorvVideo_Open(v, str(tmp_path / f"{kind}.avi"), option(kind))
        _PyCorv.CorvVideo_Append(v, image(PyCorv.PixelFormat_Mono8, np.zeros((8, 8), np.uint8)))
        _PyCorv.CorvVideo_Close(v)
        assert probe(tmp_path / f"{kind}.avi")["codec"] == codec
