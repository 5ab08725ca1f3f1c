"""The emulated system: discovery of interfaces and cameras (default, camera count, config
file), camera and interface lists, ReleaseInstance, action commands and the transport-layer
records."""
import gc

import pytest

import _PyCorv
import PyCorv

E = PyCorv.CorvantisException


def release():
    gc.collect()
    PyCorv.System.GetInstance().ReleaseInstance()


@pytest.fixture
def system():
    s = PyCorv.System.GetInstance()
    yield s
    gc.collect()
    s.ReleaseInstance()


@pytest.fixture
def rediscover(monkeypatch):
    """Sets the environment, then makes the system discover its cameras again."""
    def apply(**env):
        release()
        monkeypatch.delenv("CORVANTIS_EMU_CAMERAS", raising=False)
        monkeypatch.delenv("CORVANTIS_EMU_CONFIG", raising=False)
        for k, v in env.items():
            monkeypatch.setenv(k, v)
        return PyCorv.System.GetInstance()
    yield apply
    monkeypatch.delenv("CORVANTIS_EMU_CAMERAS", raising=False)
    monkeypatch.delenv("CORVANTIS_EMU_CONFIG", raising=False)
    release()


def describe(cams):
    out = []
    for i in range(cams.GetSize()):
        c = cams.GetByIndex(i)
        tl = c.TLDevice
        out.append((tl.DeviceSerialNumber.GetValue(), tl.DeviceModelName.GetValue(), c.GetDeviceID()))
    return out


def test_default_system(system):
    assert PyCorv.System.GetInstance() == system  # one system per process
    v = system.GetLibraryVersion()
    assert (v.major, v.minor, v.type, v.build) == (4, 2, 0, 46)
    v.build = 7  # a copy: the SDK's version is unchanged
    assert system.GetLibraryVersion().build == 46
    ifaces = system.GetInterfaces()
    assert ifaces.GetSize() == 1 and len(ifaces) == 1
    iface = ifaces.GetByIndex(0)
    assert iface.TLInterface.InterfaceID.GetValue() == "GEV_IF_0"
    assert iface.TLInterface.InterfaceType.GetValue() == PyCorv.InterfaceType_GigEVision
    assert ifaces.GetByInterfaceID("GEV_IF_0") == iface
    cams = system.GetCameras()
    assert describe(cams) == [("21100001", "CVE-M23", "CVE-M23-21100001"),
                              ("21100002", "CVE-C23", "CVE-C23-21100002")]
    assert describe(iface.GetCameras()) == describe(cams)
    mono = cams.GetBySerial("21100001")
    assert cams.GetByDeviceID("CVE-C23-21100002") == cams[1] and cams[0] == mono
    tl = mono.TLDevice
    assert tl.DeviceType.GetValue() == PyCorv.DeviceType_GigEVision
    assert tl.GevDeviceIPAddress.GetValue() != cams[1].TLDevice.GevDeviceIPAddress.GetValue()
    assert tl.DeviceUserID.GetValue() == "cam0"
    assert mono.GetNumDataStreams() == 1 and not mono.IsInitialized()
    sys_tl = system.TLSystem
    assert sys_tl.TLID.GetValue() == "CorvantisEmuTL"
    assert sys_tl.TLType.GetValue() == PyCorv.TLType_GigEVision


@pytest.mark.parametrize("call, error", [
    (lambda c: c.GetByIndex(2), E),
    (lambda c: c.GetBySerial("nope"), E),
    (lambda c: c.GetByDeviceID("nope"), E),
    (lambda c: c.RemoveByIndex(5), E),
    (lambda c: c[2], IndexError),
    (lambda c: _PyCorv.ICameraList___getitem__(c, -1), OverflowError),
    (lambda c: c.GetBySerial(5), TypeError),
])
def test_camera_list_lookup_errors(system, call, error):
    cams = system.GetCameras()
    with pytest.raises(error) as ei:
        call(cams)
    if error is IndexError:
        assert str(ei.value) == "Index out of bounds"


def test_camera_list_editing(system):
    cams = system.GetCameras()
    copy = PyCorv.CameraList(cams)
    copy.RemoveBySerial("21100001")
    assert cams.GetSize() == 2 and describe(copy)[0][0] == "21100002"
    copy.Append(cams)  # a camera is listed once
    assert copy.GetSize() == 2
    empty = PyCorv.CameraList()
    assert empty.GetSize() == 0
    empty.Add(cams[1])
    empty.Remove(cams[1])
    assert len(empty) == 0
    with pytest.raises(ValueError):
        copy.Append(None)
    copy.Clear()
    assert copy.GetSize() == 0


def test_interface_lists(system):
    assert PyCorv.InterfaceList().GetSize() == 0
    assert _PyCorv.InterfaceList_GetSize(_PyCorv.new_InterfaceList(None)) == 0
    ifaces = system.GetInterfaces(False)
    with pytest.raises(IndexError):
        ifaces[1]
    with pytest.raises(E):
        ifaces.GetByIndex(1)
    with pytest.raises(E):
        ifaces.GetByInterfaceID("U3V_IF_9")
    ifaces.Append(None)  # a null list appends nothing
    assert ifaces.GetSize() == 1


def test_optional_arguments_are_real_bools(system):
    assert system.GetCameras(False).GetSize() == 2
    assert system.GetCameras(True, False).GetSize() == 2
    assert system.UpdateCameras() is False
    with pytest.raises(TypeError) as ei:
        system.GetCameras(1)
    assert str(ei.value) == (
        "Wrong number or type of arguments for overloaded function '_SWIG_SysPtr_GetCameras'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::ISystem::GetCameras(bool,bool)\n"
        "    Corvantis::ISystem::GetCameras(bool)\n"
        "    Corvantis::ISystem::GetCameras()\n")


def test_release_is_refused_while_camera_handles_live():
    s = PyCorv.System.GetInstance()
    cams = s.GetCameras()
    cam = cams[0]
    cams.Clear()
    assert s.IsInUse()
    with pytest.raises(E):
        s.ReleaseInstance()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_RESOURCE_IN_USE
    assert "CVE-M23-21100001" in E.message
    del cam
    gc.collect()
    assert not s.IsInUse()
    s.ReleaseInstance()
    with pytest.raises(E):  # a released system refuses until GetInstance
        s.GetCameras()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_HANDLE
    s.ReleaseInstance()  # a second release is harmless
    assert PyCorv.System.GetInstance().GetCameras().GetSize() == 2
    release()


def test_interface_handles_outlive_the_release():
    s = PyCorv.System.GetInstance()
    iface = s.GetInterfaces()[0]
    s.ReleaseInstance()
    assert not _PyCorv.IInterface_IsValid(iface.__deref__())
    with pytest.raises(E):
        iface.GetCameras()


@pytest.mark.parametrize("count, models", [
    ("0", []),
    ("3", ["CVE-M23", "CVE-C23", "CVE-M23"]),
])
def test_camera_count_from_environment(rediscover, count, models):
    s = rediscover(CORVANTIS_EMU_CAMERAS=count)
    cams = s.GetCameras()
    assert [m for _, m, _ in describe(cams)] == models
    assert [serial for serial, _, _ in describe(cams)] == [str(21100001 + i) for i in range(len(models))]


CONFIG = """
# two interfaces: a stereo head on USB, a polarisation camera on GigE
[camera]
model = stereo
serial = ST-1
sensor = 640x480
interface = USB3Vision
user_id = left ; the left one

[camera]
model = polarized
serial = PZ-2
width = 320
height = 200
"""


def test_config_file(rediscover, tmp_path):
    path = tmp_path / "cams.ini"
    path.write_text(CONFIG)
    s = rediscover(CORVANTIS_EMU_CONFIG=str(path), CORVANTIS_EMU_CAMERAS="5")
    ifaces = s.GetInterfaces()
    assert sorted(i.TLInterface.InterfaceID.GetValue() for i in
                  (ifaces[0], ifaces[1])) == ["GEV_IF_0", "U3V_IF_1"]
    assert s.TLSystem.TLType.GetValue() == PyCorv.TLType_Mixed
    cams = s.GetCameras()
    stereo, pol = cams.GetBySerial("ST-1"), cams.GetBySerial("PZ-2")
    assert stereo.GetNumDataStreams() == 2 and pol.GetNumDataStreams() == 1
    assert stereo.TLDevice.DeviceType.GetValue() == PyCorv.DeviceType_USB3Vision
    assert stereo.TLDevice.DeviceUserID.GetValue() == "left"
    stereo.Init()
    try:
        assert (stereo.SensorWidth.GetValue(), stereo.SensorHeight.GetValue()) == (640, 480)
        assert stereo.DeviceSensorChroma.GetValue() == PyCorv.DeviceSensorChroma_Mono
        assert stereo.GetTLStreamNodeMap(1) is not None
        with pytest.raises(E):
            stereo.GetTLStreamNodeMap(2)
        stereo.Width.SetValue(16)
        stereo.Height.SetValue(4)
        stereo.BeginAcquisition()
        assert stereo.GetActiveNumDataStreams() == 2
        a = stereo.GetNextImage(1000, 0)
        b = stereo.GetNextImage(1000, 1)
        assert (a.GetStreamIndex(), b.GetStreamIndex()) == (0, 1)
        # stream s shifts the scene by 16 grey levels
        assert int(b.GetNDArray()[0, 0]) == (int(a.GetNDArray()[0, 0]) + 16) % 256
        a.Release()
        b.Release()
        both = stereo.GetNextImageSync(1000)  # one image of every stream
        assert both.GetSize() == 2
        assert sorted(both.GetByIndex(i).GetStreamIndex() for i in range(2)) == [0, 1]
        assert stereo.GetNumImagesInUse() == 2
        both.Release()
        del both
        assert stereo.GetNumImagesInUse() == 0
        stereo.EndAcquisition()
    finally:
        stereo.DeInit()
    pol.Init()
    try:
        assert pol.WidthMax.GetValue() == 320
        assert pol.PixelFormat.GetValue() == PyCorv.PixelFormat_Polarized8
        assert pol.DeviceSensorChroma.GetValue() == PyCorv.DeviceSensorChroma_PolarizationMono
    finally:
        pol.DeInit()


@pytest.mark.parametrize("text, where", [
    ("[camera]\nmodel = infrared\n", ":2: unknown model 'infrared'"),
    ("[camera]\nmodel = mono\nsensr = 4x4\n", ":3: unknown key 'sensr'"),
    ("model = mono\n", ":1: settings must follow a [camera] line"),
    ("[camera]\nmodel = mono\nsensor = 1921x1080\n", "sensor width 1921 must be a multiple of 4"),
    ("[camera]\nmodel = mono\nsensor = big\n", ":3: sensor must read <width>x<height>"),
    ("[camera]\nmodel=mono\nserial=A\n[camera]\nmodel=color\nserial=A\n", "serial A is used twice"),
    ("[camera]\nserial = B\n", "camera 1 has no model"),
    ("[cameras]\n", ":1: unknown section [cameras]"),
])
def test_config_errors(rediscover, tmp_path, text, where):
    path = tmp_path / "bad.ini"
    path.write_text(text)
    with pytest.raises(E) as ei:
        rediscover(CORVANTIS_EMU_CONFIG=str(path))
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_PARAMETER
    assert where in E.message and str(path) in E.message


@pytest.mark.parametrize("env", [dict(CORVANTIS_EMU_CAMERAS="lots"), dict(CORVANTIS_EMU_CAMERAS="65"),
                                 dict(CORVANTIS_EMU_CONFIG="/nonexistent/cams.ini")])
def test_environment_errors(rediscover, env):
    with pytest.raises(E):
        rediscover(**env)
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_PARAMETER


def test_action_commands(system):
    cams = system.GetCameras()
    cam = cams.GetBySerial("21100002")
    cams.Clear()
    cam.Init()
    try:
        cam.Width.SetValue(16)
        cam.Height.SetValue(4)
        cam.ActionDeviceKey.SetValue(0x1234)
        cam.ActionGroupKey.SetValue(7)
        cam.ActionGroupMask.SetValue(0b0110)
        cam.TriggerMode.SetValue(PyCorv.TriggerMode_On)
        cam.TriggerSource.SetValue(PyCorv.TriggerSource_Action0)
        cam.BeginAcquisition()
        assert system.SendActionCommand(0x1234, 7, 0b0001) is None  # mask does not match
        system.SendActionCommand(0x9999, 7, 0b0010)  # device key does not match
        with pytest.raises(E):
            cam.GetNextImage(150)
        system.SendActionCommand(0x1234, 7, 0b0010)
        img = cam.GetNextImage(1000)
        assert img.GetFrameID() == 0
        img.Release()
        iface = system.GetInterfaces()[0]
        iface.SendActionCommand(0x1234, 7, 0b0100, 0, True)
        img = cam.GetNextImage(1000)
        assert img.GetFrameID() == 1
        img.Release()
        cam.EndAcquisition()
    finally:
        cam.DeInit()
        del cam


@pytest.mark.parametrize("args", [(1, 2), (-1, 2, 3), (2 ** 32, 2, 3), (1, 2, 3, 0, 1), (1, 2, 3, 0, False, 5)])
def test_action_command_argument_errors(system, args):
    with pytest.raises(TypeError) as ei:
        system.SendActionCommand(*args)
    assert "Corvantis::ISystem::SendActionCommand(unsigned int,unsigned int,unsigned int)" in str(ei.value)


def test_transport_layer_records(system):
    cams = system.GetCameras()
    cam = cams[0]
    rec = PyCorv.TransportLayerDevice(cam.GetTLDeviceNodeMap())
    assert rec.DeviceSerialNumber.GetValue() == "21100001"
    assert isinstance(rec.DeviceSerialNumber, PyCorv.IString)
    stream = cam.TLStream
    assert isinstance(stream.StreamBufferHandlingMode, PyCorv.IEnumerationT_StreamBufferHandlingModeEnum)
    stream.StreamBufferHandlingMode.SetValue(PyCorv.StreamBufferHandlingMode_NewestOnly)
    assert cam.GetTLStreamNodeMap().GetNode("StreamBufferHandlingMode") is not None
    assert stream.StreamBufferHandlingMode.GetValue() == PyCorv.StreamBufferHandlingMode_NewestOnly
    assert stream.StreamID.GetValue() == "Stream0"
    # a record over a map that lacks its nodes: every field is there, none usable
    absent = PyCorv.TransportLayerSystem(cam.GetTLDeviceNodeMap())
    assert absent.TLID.GetAccessMode() == PyCorv.NI
    with pytest.raises(E):
        absent.TLID.GetValue()
    nothing = PyCorv.TransportLayerStream(None)
    assert nothing.StreamID.GetAccessMode() == PyCorv.NI
    # setters check and keep the field
    tlid = system.TLSystem.TLID
    assert _PyCorv.TransportLayerSystem_TLID_set(system.TLSystem, tlid) is None
    assert system.TLSystem.TLID.GetValue() == "CorvantisEmuTL"
    with pytest.raises(TypeError) as ei:
        _PyCorv.TransportLayerSystem_TLType_set(system.TLSystem, tlid)
    assert str(ei.value) == ("in method 'TransportLayerSystem_TLType_set', argument 2 of type "
                             "'Corvantis::GenApi::IEnumerationT< Corvantis::TLTypeEnum > &'")
    with pytest.raises(ValueError):
        _PyCorv.TransportLayerSystem_TLID_set(system.TLSystem, None)
    _PyCorv.delete_TransportLayerSystem(absent)
    assert cam.GetTLDeviceNodeMap().GetNode("DeviceID") is not None


def test_stream_buffer_count_locked_while_grabbing(system):
    cams = system.GetCameras()
    cam = cams[0]
    cams.Clear()
    cam.Init()
    try:
        cam.TLStream.StreamBufferCountManual.SetValue(4)
        cam.BeginAcquisition()
        assert cam.TLStream.StreamIsGrabbing.GetValue()
        assert cam.TLStream.StreamAnnouncedBufferCount.GetValue() == 4
        with pytest.raises(E):
            cam.TLStream.StreamBufferCountManual.SetValue(5)
        cam.EndAcquisition()
        assert not cam.TLStream.StreamIsGrabbing.GetValue()
    finally:
        cam.DeInit()
        del cam


def test_system_registration_refuses_other_handlers(system):
    with pytest.raises(TypeError):
        system.RegisterEventHandler(None)
    with pytest.raises(TypeError):
        system.RegisterEventHandler(system)
    level = system.GetLoggingEventPriorityLevel()
    system.SetLoggingEventPriorityLevel(PyCorv.CORVANTIS_LOG_LEVEL_DEBUG)
    assert system.GetLoggingEventPriorityLevel() == PyCorv.CORVANTIS_LOG_LEVEL_DEBUG
    system.SetLoggingEventPriorityLevel(level)


def test_what_python_points_into_survives_a_release():
    s = PyCorv.System.GetInstance()
    cams = s.GetCameras()
    cam = cams[0]
    cams.Clear()
    cam.Init()
    cam.Width.SetValue(64)
    gain, width_node = cam.Gain, PyCorv.CIntegerPtr(cam.GetNodeMap().GetNode("Width"))
    record, iface_tl = cam.TLDevice, s.GetInterfaces()[0].TLInterface
    del cam
    gc.collect()
    s.ReleaseInstance()  # the cameras close; nothing borrowed dangles
    for call in (gain.GetValue, width_node.GetValue):
        with pytest.raises(E):
            call()
    assert record.DeviceSerialNumber.GetValue() == "21100001"
    assert iface_tl.InterfaceID.GetValue() == "GEV_IF_0"
    cams = PyCorv.System.GetInstance().GetCameras()
    cam = cams[0]
    cam.Init()  # found again, at its power-on state
    assert cam.Width.GetValue() == 1920 and int(cam.Gain.this) == int(gain.this)
    cam.DeInit()
    del cam
    cams.Clear()
    release()
