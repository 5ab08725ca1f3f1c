"""The emulated camera's features: the 765 named members on Camera and on the camera handle,
the device description behind them (node types, enumeration entries, ranges, units,
categories), access modes that follow the camera's state, and raw register access."""
import re
import sys
from pathlib import Path

import pytest

import _PyCorv
import PyCorv
from camera_rig import Rig

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "data"))
import load  # noqa: E402

E = PyCorv.CorvantisException
FEATURES = load.features()
ENUMS = {e.ctype: e for e in load.feature_enums()}


def proxy_class(ntype):
    m = re.match(r"IEnumerationT< (\w+) >$", ntype)
    return getattr(PyCorv, "IEnumerationT_" + m.group(1) if m else ntype)


@pytest.fixture
def rig():
    r = Rig(init=False)
    yield r
    r.close()


@pytest.fixture
def opened():
    r = Rig(init=False)
    r.cam.Init()
    yield r
    r.close()


def symbolics(node):
    return [PyCorv.CEnumEntryPtr(e).GetSymbolic() for e in node.GetEntries()]


def test_every_feature_is_a_node_of_its_type(opened):
    cam = opened.cam
    nodemap = cam.GetNodeMap()
    for name, ntype in FEATURES:
        member = getattr(_PyCorv, "_SWIG_CamPtr_%s_get" % name)(cam)
        assert isinstance(member, proxy_class(ntype)), name
        assert member.GetName() == name and _PyCorv.IsImplemented(member.GetAccessMode()), name
        assert nodemap.GetNode(name) is not None, name
        assert member.GetToolTip(), name


def test_enumerations_hold_exactly_the_entries_of_their_type(opened):
    cam = opened.cam
    nodemap = cam.GetNodeMap()
    for name, ntype in FEATURES:
        m = re.match(r"IEnumerationT< (\w+) >$", ntype)
        if not m:
            continue
        enum = ENUMS[m.group(1)]
        prefix = name + "_"
        want = [n[len(prefix):] if n.startswith(prefix) else n for n, _ in enum.cpp_entries]
        node = getattr(cam, name)
        listed = symbolics(node)  # the entries the model implements, in declaration order
        assert listed == [w for w in want if w in listed] and listed, name
        for index, sym in enumerate(want):  # every entry exists, under its own index
            entry = nodemap.GetNode("EnumEntry_%s_%s" % (name, sym))
            assert entry is not None, (name, sym)
            assert PyCorv.CEnumEntryPtr(entry).GetValue() == index, (name, sym)


def test_pixel_formats_follow_the_model(opened):
    cam = opened.cam
    pf = cam.PixelFormat
    assert isinstance(pf, PyCorv.IEnumerationT_PixelFormatEnums)
    assert pf.GetValue() == PyCorv.PixelFormat_Mono8
    assert _PyCorv.IsImplemented(pf.GetEntry(PyCorv.PixelFormat_Mono12p).GetAccessMode())
    bayer = pf.GetEntry(PyCorv.PixelFormat_BayerRG8)  # a colour format the mono model lacks
    assert bayer is None or not _PyCorv.IsImplemented(bayer.GetAccessMode())
    assert "BayerRG8" not in symbolics(pf) and len(symbolics(pf)) == 9
    with pytest.raises(E):
        pf.SetValue(PyCorv.PixelFormat_BayerRG8)
    assert pf.GetValue() == PyCorv.PixelFormat_Mono8


def test_members_before_init_and_after_deinit(rig):
    cam = rig.cam
    gain = cam.Gain
    assert gain.GetAccessMode() == PyCorv.NI
    with pytest.raises(E):
        gain.GetValue()
    with pytest.raises(E):
        cam.GetNodeMap()
    assert E.errorcode == PyCorv.CORVANTIS_ERR_NOT_INITIALIZED
    cam.Init()
    assert gain.GetValue() == 0.0  # the same member, now bound
    assert int(cam.Gain.this) == int(gain.this) == int(_PyCorv.Camera_Gain_get(cam.__deref__()).this)
    node = PyCorv.CIntegerPtr(cam.GetNodeMap().GetNode("Width"))
    cam.DeInit()
    for call in (gain.GetValue, node.GetValue):  # nothing dangles, everything refuses
        with pytest.raises(E):
            call()


def test_feature_setters_check_and_change_nothing(opened):
    cam = opened.cam
    camera = cam.__deref__()
    exposure = camera.ExposureTime
    exposure.SetValue(1234.0)
    assert _PyCorv.Camera_ExposureTime_set(camera, exposure) is None
    assert _PyCorv._SWIG_CamPtr_ExposureTime_set(cam, exposure) is None
    assert int(camera.ExposureTime.this) == int(exposure.this)
    assert camera.ExposureTime.GetValue() == 1234.0
    with pytest.raises(TypeError) as ei:
        _PyCorv.Camera_ExposureTime_set(camera, camera.Width)
    assert str(ei.value) == "in method 'Camera_ExposureTime_set', argument 2 of type 'Corvantis::GenApi::IFloat &'"
    with pytest.raises(ValueError) as ei:
        _PyCorv.Camera_ExposureTime_set(camera, None)
    assert str(ei.value) == ("invalid null reference in method 'Camera_ExposureTime_set', argument 2 of type "
                             "'Corvantis::GenApi::IFloat &'")
    with pytest.raises(TypeError) as ei:
        _PyCorv.Camera_PixelFormat_set(camera, camera.Width)
    assert "'Corvantis::GenApi::IEnumerationT< Corvantis::PixelFormatEnums > &'" in str(ei.value)
    with pytest.raises(TypeError) as ei:
        _PyCorv.Camera_Gain_get(cam)  # a handle is not a Camera
    assert str(ei.value) == "in method 'Camera_Gain_get', argument 1 of type 'Corvantis::Camera *'"


@pytest.mark.parametrize("call", [
    lambda h: _PyCorv._SWIG_CamPtr_ExposureTime_get(h),
    lambda h: _PyCorv._SWIG_CamPtr_TLDevice_get(h),
    lambda h: _PyCorv._SWIG_CamPtr_Init(h),
    lambda h: _PyCorv._SWIG_CamPtr_ReadPort(h, 0),
])
def test_empty_camera_handle(call):
    h = PyCorv.CameraPtr()
    assert _PyCorv._SWIG_CamPtr_get(h) is None and not h.IsValid()
    with pytest.raises(E):
        call(h)
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_HANDLE


def test_geometry_ranges(opened):
    cam = opened.cam
    assert (cam.SensorWidth.GetValue(), cam.WidthMax.GetValue()) == (1920, 1920)
    assert (cam.Width.GetMin(), cam.Width.GetMax(), cam.Width.GetInc()) == (4, 1920, 4)
    cam.Width.SetValue(640)
    assert cam.OffsetX.GetMax() == 1280
    cam.OffsetX.SetValue(1000)
    assert cam.Width.GetMax() == 920
    for node, value in ((cam.Width, 922), (cam.Width, 924), (cam.OffsetX, 1284), (cam.Height, 0)):
        with pytest.raises(E):
            node.SetValue(value)
    cam.BinningHorizontal.SetValue(2)
    assert cam.WidthMax.GetValue() == 960 and cam.Width.GetValue() == 640
    assert cam.OffsetX.GetValue() == 320  # the offset moved to keep the image on the sensor
    assert cam.PayloadSize.GetValue() == 640 * 1200
    cam.PixelFormat.SetValue(PyCorv.PixelFormat_Mono12p)
    assert cam.PayloadSize.GetValue() == 960 * 1200
    assert cam.PixelSize.GetValue() == PyCorv.PixelSize_Bpp12
    assert cam.PixelDynamicRangeMax.GetValue() == 4095


def test_description_details(opened):
    cam = opened.cam
    assert cam.ExposureTime.GetUnit() == "us" and cam.AcquisitionFrameRate.GetUnit() == "Hz"
    assert cam.Gain.GetUnit() == "dB" and cam.Gain.GetMax() == 48.0
    nodemap = cam.GetNodeMap()
    cats = {n: [PyCorv.INode.GetName(f.GetNode()) for f in PyCorv.CCategoryPtr(nodemap.GetNode(n)).GetFeatures()]
            for n in ("AnalogControl", "AcquisitionControl", "ImageFormatControl", "ChunkDataControl",
                      "EventControl", "TransportLayerControl", "DeviceControl", "CounterAndTimerControl")}
    assert "Gain" in cats["AnalogControl"] and "ExposureTime" in cats["AcquisitionControl"]
    assert "Width" in cats["ImageFormatControl"] and "ChunkModeActive" in cats["ChunkDataControl"]
    assert "EventExposureEnd" in cats["EventControl"] and "GevSCPSPacketSize" in cats["TransportLayerControl"]
    assert "DeviceSerialNumber" in cats["DeviceControl"] and "CounterValue" in cats["CounterAndTimerControl"]
    assert cam.DeviceSerialNumber.GetValue() == "21100001"
    assert cam.DeviceVendorName.GetValue() == "Corvantis"
    assert cam.DeviceModelName.GetValue() == "CVE-M23"
    assert cam.DeviceFirmwareVersion.GetValue() == "4.2.0.46"


@pytest.mark.parametrize("name, value", [("SensorWidth", 100), ("DeviceModelName", "x"), ("PayloadSize", 1)])
def test_read_only_features_refuse_writes(opened, name, value):
    cam = opened.cam
    node = getattr(cam, name)
    assert not _PyCorv.IsWritable(node.GetAccessMode())
    with pytest.raises(E):
        node.SetValue(value)


def test_access_modes_follow_the_state(opened):
    cam = opened.cam
    cam.Width.SetValue(64)
    cam.Height.SetValue(8)
    assert not _PyCorv.IsAvailable(cam.AcquisitionFrameCount.GetAccessMode())
    cam.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_MultiFrame)
    assert _PyCorv.IsAvailable(cam.AcquisitionFrameCount.GetAccessMode())
    cam.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
    cam.BeginAcquisition()
    assert cam.TLParamsLocked.GetValue() == 1
    for node in (cam.Width, cam.Height, cam.PixelFormat, cam.BinningHorizontal, cam.AcquisitionMode):
        assert not _PyCorv.IsWritable(node.GetAccessMode()), node.GetName()
    assert _PyCorv.IsWritable(cam.ExposureTime.GetAccessMode())
    assert _PyCorv.IsWritable(cam.OffsetX.GetAccessMode())
    with pytest.raises(E):
        cam.PixelFormat.SetValue(PyCorv.PixelFormat_Mono16)
    cam.EndAcquisition()
    assert _PyCorv.IsWritable(cam.Width.GetAccessMode())
    cam.ExposureAuto.SetValue(PyCorv.ExposureAuto_Continuous)
    assert not _PyCorv.IsWritable(cam.ExposureTime.GetAccessMode())
    cam.ExposureAuto.SetValue(PyCorv.ExposureAuto_Off)


def test_selectors_keep_one_setting_per_entry(opened):
    cam = opened.cam
    cam.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    cam.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    cam.TriggerSelector.SetValue(PyCorv.TriggerSelector_AcquisitionStart)
    assert cam.TriggerMode.GetValue() == PyCorv.TriggerMode_Off
    cam.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    assert cam.TriggerMode.GetValue() == PyCorv.TriggerMode_On


def test_commands_and_user_sets(opened):
    cam = opened.cam
    cam.TimestampLatch.Execute()
    assert cam.TimestampLatch.IsDone()
    first = cam.TimestampLatchValue.GetValue()
    cam.TimestampLatch.Execute()
    assert cam.TimestampLatchValue.GetValue() > first
    cam.Gain.SetValue(12.0)
    cam.UserSetSelector.SetValue(PyCorv.UserSetSelector_UserSet1)
    cam.UserSetSave.Execute()
    cam.Gain.SetValue(3.0)
    cam.UserSetLoad.Execute()
    assert cam.Gain.GetValue() == 12.0
    cam.UserSetSelector.SetValue(PyCorv.UserSetSelector_Default)
    cam.UserSetLoad.Execute()
    assert cam.Gain.GetValue() == 0.0
    with pytest.raises(E):
        cam.UserSetSave.Execute()  # the default set is read-only


def test_register_access(opened):
    cam = opened.cam
    address = PyCorv.CRegisterPtr(cam.GetNodeMap().GetNode("Width_Reg")).GetAddress()
    assert cam.ReadPort(address) == 1920
    cam.WritePort(address, 320)
    assert cam.Width.GetValue() == 320 and cam.ReadPort(address) == 320
    with pytest.raises(OverflowError) as ei:
        cam.WritePort(address, 4294967296)
    assert str(ei.value) == "in method '_SWIG_CamPtr_WritePort', argument 3 of type 'uint32_t'"
    with pytest.raises(E):
        cam.WritePort(address, 321)  # the firmware checks raw writes too
    with pytest.raises(E):
        cam.ReadPort(0)  # outside the device's registers
    assert E.errorcode == PyCorv.CORVANTIS_ERR_INVALID_ADDRESS
    assert 0 <= _PyCorv.ICameraBase_ReadPort(cam.__deref__(), address) < 2 ** 32


def test_camera_identity_and_maps(opened):
    cam = opened.cam
    assert cam.GetDeviceID() == "CVE-M23-21100001"
    camera = cam.__deref__()  # a Camera serves where its bases are expected
    assert _PyCorv.CameraBase_GetDeviceID(camera) == _PyCorv.ICameraBase_GetDeviceID(camera) == cam.GetDeviceID()
    with pytest.raises(TypeError) as ei:
        _PyCorv.CameraBase_BeginAcquisition(opened.system)
    assert str(ei.value) == "in method 'CameraBase_BeginAcquisition', argument 1 of type 'Corvantis::CameraBase *'"
    assert cam.GetUniqueID() == "GEV_IF_0::21100001"
    assert cam.GetAccessMode() == PyCorv.RW
    xml = cam.GetGuiXml()
    assert xml.startswith("<?xml") and 'ModelName="CVE-M23"' in xml
    assert cam.GetTLStreamNodeMap().GetNode("StreamID") is not None  # stream 0 by default
    with pytest.raises(TypeError):
        _PyCorv.ICameraBase_GetTLStreamNodeMap(cam.__deref__())
    assert cam.DiscoverMaxPacketSize() == 9000
