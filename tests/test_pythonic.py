"""The companion package's helpers: sequences, truth values and hashes, reprs, context
managers, node maps by name, value properties, IntEnums and the image generator."""
import gc

import numpy as np
import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException
MONO = "21100001"


@pytest.fixture
def system():
    with PyCorv.System.GetInstance() as s:
        yield s


@pytest.fixture
def cam(system):
    with system.GetCameras().GetBySerial(MONO) as c:
        c.Width.SetValue(64)
        c.Height.SetValue(48)
        yield c


# ------------------------------------------------------------------ sequences

def test_camera_and_interface_lists_are_sequences(system):
    cams = system.GetCameras()
    assert len(cams) == 2
    assert cams[-1] == cams[1] and cams[-2] == cams[0] and cams[0] != cams[1]
    assert [c.TLDevice.DeviceSerialNumber.GetValue() for c in cams] == [MONO, "21100002"]
    assert [c.GetDeviceID() for c in cams[::-1]] == [cams[1].GetDeviceID(), cams[0].GetDeviceID()]
    for bad in (2, -3):
        with pytest.raises(IndexError):
            cams[bad]
    with pytest.raises(TypeError, match="indices must be integers"):
        cams["21100001"]
    ifaces = system.GetInterfaces()
    assert len(ifaces) == 1 and ifaces[-1] == ifaces[0] and list(ifaces) == [ifaces[0]]
    assert len(PyCorv.CameraList()) == 0 and list(PyCorv.CameraList()) == []


def test_image_list_and_vectors_are_sequences(cam):
    images = PyCorv.ImageList()
    made = [PyCorv.Image.Create(4, 2, 0, 0, PyCorv.PixelFormat.Mono8, np.full((2, 4), i, np.uint8))
            for i in range(3)]
    for m in made:
        images.Add(m)
    assert len(images) == 3 and [int(i.GetNDArray()[0, 0]) for i in images] == [0, 1, 2]
    assert int(images[-1].GetNDArray()[0, 0]) == 2
    nodes = PyCorv.node_vector()
    cam.GetNodeMap().GetNode("Root").GetChildren(nodes)
    assert len(nodes) > 3 and nodes[-1].GetName() == list(nodes)[-1].GetName()
    with pytest.raises(IndexError):
        nodes[len(nodes)]
    empty = PyCorv.double_autovector_t()
    assert len(empty) == 0 and list(empty) == []
    with pytest.raises(IndexError):
        empty[-1]


def test_handles_truth_equality_and_hash(system):
    a, b = system.GetCameras()[0], system.GetCameras().GetBySerial(MONO)
    assert a is not b and a == b and hash(a) == hash(b) and len({a, b}) == 1
    assert bool(a) and not PyCorv.CameraPtr() and not PyCorv.ImagePtr()
    assert PyCorv.CameraPtr() == PyCorv.CameraPtr() and hash(PyCorv.CameraPtr()) == 0


def test_reprs(system, cam):
    assert repr(system).startswith("<SystemPtr Corvantis SDK 4.")
    assert repr(cam) == "<CameraPtr CVE-M23 serial 21100001, initialised>"
    assert repr(PyCorv.CameraPtr()) == "<CameraPtr (empty)>"
    assert repr(system.GetInterfaces()[0]).startswith("<InterfacePtr GEV_IF_0")
    assert "CVE-C23 serial 21100002" in repr(system.GetCameras())
    nm = cam.GetNodeMap()
    assert repr(nm["Width"]) == "<IInteger Width (IInteger = 64)>"
    assert repr(nm["PixelFormat"]) == "<IEnumerationT_PixelFormatEnums PixelFormat (IEnumeration = Mono8)>"
    assert repr(nm["TriggerSoftware"]) == "<ICommand TriggerSoftware (ICommand)>"
    for image in cam.images(count=1):
        assert repr(image) == "<ImagePtr 64x48 Mono8 frame 0>"
    assert repr(image).startswith("<ImagePtr 0x0 ")  # released: empty


# ------------------------------------------------------------------ context managers

def test_system_context_drops_what_was_made_inside():
    with PyCorv.System.GetInstance() as system:
        cams = system.GetCameras()
        kept = cams[0]
        kept.Init()
        kept.BeginAcquisition()
        image = kept.GetNextImage(1000)  # still in use at exit
    assert not kept and len(cams) == 0 and repr(kept) == "<CameraPtr (empty)>"
    with pytest.raises(E):
        kept.Init()  # an empty handle refuses, it does not crash
    with pytest.raises(E):
        system.GetCameras()  # released
    del image
    # a new system finds the camera at power-on state
    with PyCorv.System.GetInstance() as s:
        c = s.GetCameras()[0]
        assert not c.IsInitialized() and not c.IsStreaming()


def test_camera_and_acquisition_contexts_undo_even_after_errors(system):
    cam = system.GetCameras()[0]
    with pytest.raises(ZeroDivisionError):
        with cam:
            assert cam.IsInitialized()
            with cam.acquisition():
                assert cam.IsStreaming()
                1 / 0
    assert not cam.IsStreaming() and not cam.IsInitialized()
    with cam:
        with cam.acquisition():
            with cam.GetNextImage(1000) as image:
                assert cam.GetNumImagesInUse() == 1
            assert cam.GetNumImagesInUse() == 0 and image.GetWidth() == 0
        cam.BeginAcquisition()  # left streaming: the camera context stops it
    assert not cam.IsInitialized()


# ------------------------------------------------------------------ node maps and values

@pytest.mark.parametrize("name, cls, value", [
    ("ExposureTime", PyCorv.IFloat, 5000.0),
    ("Width", PyCorv.IInteger, 32),
    ("ReverseX", PyCorv.IBoolean, True),
    ("DeviceUserID", PyCorv.IString, "left"),
])
def test_nodemap_by_name_gives_the_principal_interface(cam, name, cls, value):
    nm = cam.GetNodeMap()
    node = nm[name]
    assert isinstance(node, cls)
    node.value = value
    assert node.value == value == node.GetValue()


def test_nodemap_enumerations_and_lookups(cam):
    nm = cam.GetNodeMap()
    nm["ExposureTime"].SetValue(5000.0)
    assert cam.ExposureTime.GetValue() == 5000.0
    pf = nm["PixelFormat"]
    assert isinstance(pf, PyCorv.IEnumerationT_PixelFormatEnums)
    pf.value = PyCorv.PixelFormat.Mono16
    assert pf.value is PyCorv.PixelFormat.Mono16 and cam.PixelFormat.GetValue() == PyCorv.PixelFormat_Mono16
    pf.value = "Mono8"
    assert pf.value == PyCorv.PixelFormat.Mono8
    with pytest.raises(TypeError):
        pf.value = 1.5
    assert isinstance(nm["ImageFormatControl"], PyCorv.ICategory)
    assert "Width" in nm and "NoSuch" not in nm and 5 not in nm
    assert nm.get("NoSuch") is None and len(nm) == len(list(nm)) > 100
    with pytest.raises(KeyError):
        nm["NoSuch"]
    with pytest.raises(TypeError):
        nm[0]
    # transport-layer maps give their typed enumeration nodes too
    tl = cam.GetTLStreamNodeMap()
    mode = tl["StreamBufferHandlingMode"]
    assert isinstance(mode, PyCorv.IEnumerationT_StreamBufferHandlingModeEnum)
    assert mode.value is PyCorv.StreamBufferHandlingMode(mode.GetValue())
    # a map reached without its owner still gives the untyped enumeration
    plain = PyCorv.principal(nm.GetNode("PixelFormat"))
    assert type(plain) is PyCorv.IEnumeration and plain.value == "Mono8"


# ------------------------------------------------------------------ enums

def test_intenums_follow_the_constants():
    assert PyCorv.PixelFormat.Mono8 == PyCorv.PixelFormat_Mono8 == 0
    assert PyCorv.PixelFormat(PyCorv.PixelFormat_RGB8).name == "RGB8"
    assert PyCorv.PixelFormat.UNKNOWN_PIXELFORMAT == PyCorv.UNKNOWN_PIXELFORMAT
    assert PyCorv.Error.TIMEOUT == PyCorv.CORVANTIS_ERR_TIMEOUT
    assert PyCorv.EAccessMode.RW == PyCorv.RW
    assert PyCorv.DeviceType.Transmitter == 0 and PyCorv.DeviceTypeEnum.GigEVision == 0  # camera vs TL
    assert "PixelFormat" in dir(PyCorv)
    with pytest.raises(AttributeError):
        PyCorv.NoSuchEnum
    # every enumeration's members are its constants
    from PyCorv import _generated as g
    for name, (_, members) in g._ENUM_SPECS.items():
        cls = getattr(PyCorv, name)
        assert [int(cls[m]) for m, _ in members] == [getattr(_PyCorv, c) for _, c in members], name


def test_free_functions_are_exported():
    assert PyCorv.IsReadable is _PyCorv.IsReadable and PyCorv.UpdateFirmware is _PyCorv.UpdateFirmware
    assert PyCorv.IsAvailable(None) is False


# ------------------------------------------------------------------ image generator

def test_images_by_count_and_by_time(cam):
    ids = [(img.GetFrameID(), cam.GetNumImagesInUse()) for img in cam.images(count=4)]
    assert ids == [(i, 1) for i in range(4)]
    assert not cam.IsStreaming() and cam.GetNumImagesInUse() == 0
    got = list(img.GetFrameID() for img in cam.images(seconds=0.2))
    assert got and got == list(range(len(got)))
    assert list(cam.images(count=0)) == []


def test_images_stopped_early_or_failing_clean_up(cam):
    gen = cam.images(count=10)
    first = next(gen)
    gen.close()  # the caller stops early
    assert first.GetWidth() == 0 and not cam.IsStreaming() and cam.GetNumImagesInUse() == 0
    with cam.acquisition():  # already streaming: left streaming
        for _ in cam.images(count=1):
            pass
        assert cam.IsStreaming()
    for bad in (dict(count=-1), dict(seconds=-1), dict(timeout=-5), dict(timeout=1.5)):
        with pytest.raises(ValueError):
            cam.images(**bad)
    with pytest.raises(E):
        next(cam.images(count=1, stream=7))  # no such stream: the SDK's error
    assert not cam.IsStreaming()
    gc.collect()
