"""The emulated devices' GenICam descriptions, generated from data/.

Every camera model and every transport-layer module (system, interface, device, stream) is a
register file behind a port: each feature is a register node, or a value node whose pValue is
one. The emulator's firmware (sdk/emu/camera, sdk/emu/system) owns the register contents and
runs its logic when a register is written; the node-map engine only interprets the XML.

Outputs (written by write_all):
  <private>/devices/<model>.xml, tl_<module>.xml   the descriptions (for inspection)
  <private>/EmuDeviceXml.inc      the same texts as C++ string literals (one translation unit)
  <private>/EmuDeviceTables.h     register addresses and defaults, selector banks, model tables

What is here beyond the data tables is the devices' own personality (defaults, ranges, units,
categories, which features lock while streaming): device design, not a copy of any table.
"""
from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import Optional

CAMERA_BASE = 0x00010000
TL_BASE = 0x00001000
STRING_LENGTH = 64

# ------------------------------------------------------------------------------------------
# Models. Pixel formats are entry names of PixelFormatEnums; the first is the default.
MODELS = {
    "mono": dict(
        model_name="CVE-M23", family="Emulated Mono", chroma="Mono", streams=1,
        sensor=(1920, 1200), cfa="None", bayer=False, binning=4,
        formats=["Mono8", "Mono10", "Mono10p", "Mono10Packed", "Mono12", "Mono12p",
                 "Mono12Packed", "Mono14", "Mono16"],
        description="Emulated 2.3 MP monochrome global-shutter sensor"),
    "color": dict(
        model_name="CVE-C23", family="Emulated Color", chroma="RGB", streams=1,
        sensor=(1920, 1200), cfa="BayerRG", bayer=True, binning=1,
        formats=["BayerRG8", "BayerRG10", "BayerRG10p", "BayerRG10Packed", "BayerRG12",
                 "BayerRG12p", "BayerRG12Packed", "BayerRG16", "RGB8", "BGR8", "RGBa8",
                 "BGRa8", "RGB16"],
        description="Emulated 2.3 MP Bayer colour global-shutter sensor",
        inference=True),  # on-camera inference chunks (result, confidence, boxes)
    "stereo": dict(
        model_name="CVE-S16", family="Emulated Stereo", chroma="Mono", streams=2,
        sensor=(1440, 1080), cfa="None", bayer=False, binning=2,
        formats=["Mono8", "Mono12p", "Mono16"],
        description="Emulated stereo head, two 1.6 MP monochrome sensors"),
    "polarized": dict(
        model_name="CVE-P50", family="Emulated Polarized", chroma="PolarizationMono", streams=1,
        sensor=(2448, 2048), cfa="None", bayer=False, binning=1,
        formats=["Polarized8", "Polarized10p", "Polarized12p", "Polarized16", "Mono8",
                 "Mono16"],
        description="Emulated 5 MP polarisation sensor (90/45/135/0 degree 2x2 cells)"),
}

# ------------------------------------------------------------------------------------------
# Categories: (node name, display name, name prefixes). First matching (longest) prefix wins;
# EXPLICIT_CATEGORY overrides.
CATEGORIES = [
    ("DeviceControl", "Device Control", ["Device", "Timestamp", "Factory", "Power", "Test0001",
                                         "TestPendingAck", "EnumerationCount", "MaxDevice",
                                         "Link", "V3_3", "ExternalVoltage", "Gui", "aPAUSE",
                                         "Pause", "Control", "Adaptive"]),
    ("ImageFormatControl", "Image Format Control", ["Width", "Height", "Offset", "Sensor",
                                                    "Pixel", "Binning", "Decimation", "Reverse",
                                                    "TestPattern", "Image", "Region", "Component",
                                                    "Deinterlacing", "LinePitch", "Compress",
                                                    "MultiRoi", "Aas", "Payload"]),
    ("AcquisitionControl", "Acquisition Control", ["Acquisition", "Trigger", "Exposure",
                                                   "Buffered", "SoftwareSignal"]),
    ("AnalogControl", "Analog Control", ["Gain", "BlackLevel", "Balance", "Gamma", "WhiteClip",
                                         "Saturation", "Adc"]),
    ("AutoFunctionControl", "Auto Function Control", ["Auto"]),
    ("ImageProcessingControl", "Image Processing Control", ["Sharpening", "Isp", "Defect", "Ffc",
                                                           "Bsi", "LensShading", "Rgb", "Color"]),
    ("LUTControl", "LUT Control", ["LUT"]),
    ("DigitalIOControl", "Digital IO Control", ["Line", "UserOutput"]),
    ("CounterAndTimerControl", "Counter And Timer Control", ["Counter", "Timer"]),
    ("EncoderControl", "Encoder Control", ["Encoder"]),
    ("LogicBlockControl", "Logic Block Control", ["LogicBlock"]),
    ("ActionControl", "Action Control", ["Action"]),
    ("EventControl", "Event Control", ["Event"]),
    ("UserSetControl", "User Set Control", ["UserSet"]),
    ("SequencerControl", "Sequencer Control", ["Sequencer"]),
    ("FileAccessControl", "File Access Control", ["File"]),
    ("ChunkDataControl", "Chunk Data Control", ["Chunk"]),
    ("TransferControl", "Transfer Control", ["Transfer", "Transmission", "MaxDatarate"]),
    ("TransportLayerControl", "Transport Layer Control", ["Gev", "U3V", "Cxp", "Cl", "TLParams",
                                                          "PacketResend", "Compressed"]),
    ("Scan3dControl", "Scan 3D Control", ["Scan3d", "Stereo", "Source", "NumDirections",
                                          "TotalDisparity", "Uniqueness", "Window", "Small",
                                          "Large"]),
    ("SerialPortControl", "Serial Port Control", ["Serial"]),
    ("TestControl", "Test Control", ["Test"]),
]
EXPLICIT_CATEGORY = {
    "AcquisitionFrameRate": "AcquisitionControl", "TLParamsLocked": "TransportLayerControl",
    "PayloadSize": "TransportLayerControl", "TestPattern": "ImageFormatControl",
    "TestPatternGeneratorSelector": "ImageFormatControl", "LinkErrorCount": "TransportLayerControl",
    "LinkRecoveryCount": "TransportLayerControl", "LinkUptime": "TransportLayerControl",
    "ColorTransformationEnable": "ImageProcessingControl", "LinePitch": "ImageFormatControl",
    "DeviceLinkSpeed": "DeviceControl", "PixelDynamicRangeMax": "ImageFormatControl",
}

# ------------------------------------------------------------------------------------------
# Personality of the features the firmware uses or a user is likely to touch. Keys:
#   value  default (number, string, entry symbol, bool)
#   min max inc     static limits;  pmin pmax pinc   hidden registers the firmware keeps
#   unit, tip, access ("RO" | "RW" | "WO"), repr (Integer/Float representation)
#   lock   True: locked while streaming (TLParamsLocked); str: hidden lock register
#   avail  hidden register: zero makes the feature not available
#   vis    Beginner | Expert | Guru | Invisible;  length  bytes of strings and registers
P = {
    # --- image format
    "SensorWidth": dict(access="RO", tip="Effective width of the sensor in pixels."),
    "SensorHeight": dict(access="RO", tip="Effective height of the sensor in pixels."),
    "SensorDescription": dict(access="RO", tip="Description of the sensor."),
    "WidthMax": dict(access="RO", tip="Largest width for the current binning and decimation."),
    "HeightMax": dict(access="RO", tip="Largest height for the current binning and decimation."),
    "Width": dict(pmin="Width_Inc", pmax="Width_Max", pinc="Width_Inc", lock=True, vis="Beginner",
                  tip="Width of the image delivered by the device, in pixels."),
    "Height": dict(pmin="Height_Inc", pmax="Height_Max", pinc="Height_Inc", lock=True, vis="Beginner",
                   tip="Height of the image delivered by the device, in pixels."),
    "OffsetX": dict(value=0, min=0, pmax="OffsetX_Max", pinc="Width_Inc", vis="Beginner",
                    tip="Horizontal offset from the origin to the region of interest, in pixels."),
    "OffsetY": dict(value=0, min=0, pmax="OffsetY_Max", pinc="Height_Inc", vis="Beginner",
                    tip="Vertical offset from the origin to the region of interest, in pixels."),
    "BinningHorizontal": dict(value=1, min=1, pmax="Binning_Max", lock=True,
                              tip="Number of horizontal sensor pixels combined into one."),
    "BinningVertical": dict(value=1, min=1, pmax="Binning_Max", lock=True,
                            tip="Number of vertical sensor pixels combined into one."),
    "BinningHorizontalMode": dict(value="Average", lock=True,
                                  tip="How binned pixels are combined (sum or average)."),
    "BinningVerticalMode": dict(value="Average", lock=True,
                                tip="How binned pixels are combined (sum or average)."),
    "DecimationHorizontal": dict(value=1, min=1, pmax="Binning_Max", lock=True,
                                 tip="Horizontal sub-sampling factor."),
    "DecimationVertical": dict(value=1, min=1, pmax="Binning_Max", lock=True,
                               tip="Vertical sub-sampling factor."),
    "ReverseX": dict(value=False, tip="Flips the image horizontally."),
    "ReverseY": dict(value=False, tip="Flips the image vertically."),
    "PixelFormat": dict(lock=True, vis="Beginner",
                        tip="Format of the pixels delivered by the device."),
    "PixelSize": dict(access="RO", tip="Total size in bits of a pixel of the image."),
    "PixelColorFilter": dict(access="RO", tip="Colour filter array of the pixel format."),
    "PixelDynamicRangeMin": dict(access="RO", tip="Smallest pixel value the device delivers."),
    "PixelDynamicRangeMax": dict(access="RO", tip="Largest pixel value the device delivers."),
    "TestPattern": dict(value="Off", tip="Selects the test pattern the sensor delivers "
                        "(Off is the emulated scene)."),
    "TestPatternGeneratorSelector": dict(value="Sensor"),
    "PayloadSize": dict(access="RO", unit="B", tip="Bytes of one frame's payload."),
    "DeviceSensorChroma": dict(access="RO"),
    # --- acquisition
    "AcquisitionMode": dict(value="Continuous", lock=True, vis="Beginner",
                            tip="Sets the acquisition mode of the device."),
    "AcquisitionFrameCount": dict(value=10, min=1, max=1_000_000, lock=True,
                                  avail="AcquisitionFrameCount_Avail",
                                  tip="Number of frames to acquire in MultiFrame mode."),
    "AcquisitionBurstFrameCount": dict(value=1, min=1, max=255),
    "AcquisitionFrameRate": dict(value=30.0, min=1.0, max=2000.0, unit="Hz", vis="Beginner",
                                 tip="Frame rate used when AcquisitionFrameRateEnable is true."),
    "AcquisitionFrameRateEnable": dict(value=False, vis="Beginner",
                                       tip="Limits the frame rate to AcquisitionFrameRate; "
                                       "otherwise frames come as fast as the host takes them."),
    "AcquisitionResultingFrameRate": dict(access="RO", unit="Hz",
                                          tip="Frame rate the device achieves with the "
                                          "current settings."),
    "AcquisitionLineRate": dict(value=10000.0, min=1.0, max=100000.0, unit="Hz"),
    "AcquisitionStatus": dict(access="RO"),
    "AcquisitionStart": dict(tip="Starts the acquisition (the host does this in "
                             "BeginAcquisition)."),
    "AcquisitionStop": dict(tip="Stops the acquisition at the end of the current frame."),
    "AcquisitionAbort": dict(tip="Aborts the acquisition immediately."),
    "ExposureTime": dict(value=10000.0, min=10.0, max=10_000_000.0, unit="us", vis="Beginner",
                         lock="ExposureTime_Locked",
                         tip="Exposure time in microseconds; image brightness follows it."),
    "ExposureMode": dict(value="Timed"),
    "ExposureAuto": dict(value="Off", tip="Automatic exposure (Once settles and returns to Off)."),
    "TriggerSelector": dict(value="FrameStart", tip="Selects the trigger to configure."),
    "TriggerMode": dict(value="Off", vis="Beginner", tip="Enables the selected trigger."),
    "TriggerSource": dict(value="Software", tip="Source of the selected trigger."),
    "TriggerActivation": dict(value="RisingEdge"),
    "TriggerOverlap": dict(value="Off"),
    "TriggerDelay": dict(value=0.0, min=0.0, max=1_000_000.0, unit="us"),
    "TriggerDivider": dict(value=1, min=1, max=255),
    "TriggerMultiplier": dict(value=1, min=1, max=255),
    "TriggerSoftware": dict(avail="TriggerSoftware_Avail", vis="Beginner",
                            tip="Generates a software trigger (TriggerMode On, TriggerSource "
                            "Software)."),
    # --- analog
    "Gain": dict(value=0.0, min=0.0, max=48.0, unit="dB", vis="Beginner", lock="Gain_Locked",
                 tip="Gain in dB; image brightness follows it."),
    "GainAuto": dict(value="Off"),
    "GainSelector": dict(value="All"),
    "BlackLevel": dict(value=0.0, min=0.0, max=10.0, unit="%"),
    "BlackLevelRaw": dict(value=0, min=0, max=255),
    "Gamma": dict(value=1.0, min=0.25, max=4.0),
    "GammaEnable": dict(value=False),
    "BalanceRatio": dict(value=1.0, min=0.125, max=8.0),
    "BalanceRatioSelector": dict(value="Red"),
    "BalanceWhiteAuto": dict(value="Off"),
    "WhiteClip": dict(value=100.0, min=0.0, max=100.0, unit="%"),
    "Saturation": dict(value=1.0, min=0.0, max=4.0),
    "Sharpening": dict(value=0.0, min=0.0, max=8.0),
    "AdcBitDepth": dict(value="Bit12"),
    # --- device
    "DeviceVendorName": dict(access="RO", tip="Name of the device's manufacturer."),
    "DeviceModelName": dict(access="RO", tip="Model of the device."),
    "DeviceFamilyName": dict(access="RO"),
    "DeviceManufacturerInfo": dict(access="RO", value="Emulated device"),
    "DeviceVersion": dict(access="RO", value="1.0"),
    "DeviceFirmwareVersion": dict(access="RO", value="4.2.0.46"),
    "DeviceSerialNumber": dict(access="RO", tip="Serial number of the device."),
    "DeviceID": dict(access="RO", tip="Identifier of the device."),
    "DeviceUserID": dict(access="RW", value="", tip="User-programmable name of the device."),
    "DeviceManifestPrimaryURL": dict(access="RO", value="Local:emulated.xml;0;0"),
    "DeviceManifestSecondaryURL": dict(access="RO", value=""),
    "DeviceScanType": dict(access="RO", value="Areascan"),
    "DeviceTLType": dict(access="RO"),
    "DeviceType": dict(access="RO", value="Transmitter"),
    "DeviceCharacterSet": dict(access="RO", value="UTF8"),
    "DeviceRegistersEndianness": dict(access="RO", value="Little"),
    "DeviceSFNCVersionMajor": dict(access="RO", value=2), "DeviceSFNCVersionMinor": dict(
        access="RO", value=7), "DeviceSFNCVersionSubMinor": dict(access="RO", value=1),
    "DeviceTLVersionMajor": dict(access="RO", value=2), "DeviceTLVersionMinor": dict(
        access="RO", value=0), "DeviceTLVersionSubMinor": dict(access="RO", value=0),
    "DeviceStreamChannelCount": dict(access="RO", value=1),
    "DeviceEventChannelCount": dict(access="RO", value=1),
    "DeviceTemperature": dict(access="RO", value=42.5, unit="C",
                              tip="Temperature of the selected sensor in degrees Celsius."),
    "DeviceUptime": dict(access="RO", unit="s"),
    "DeviceLinkSpeed": dict(access="RO", unit="Bps"),
    "DeviceLinkThroughputLimit": dict(value=125_000_000, min=1_000_000, max=1_250_000_000,
                                      unit="Bps"),
    "DeviceMaxThroughput": dict(access="RO", unit="Bps"),
    "DeviceClockFrequency": dict(access="RO", value=125_000_000.0, unit="Hz"),
    "DeviceLinkHeartbeatTimeout": dict(value=3_000_000.0, min=500_000.0, max=60_000_000.0,
                                       unit="us"),
    "DeviceLinkCommandTimeout": dict(access="RO", value=200_000.0, unit="us"),
    "DeviceReset": dict(tip="Resets the device (the emulation re-applies the defaults)."),
    "DeviceRegistersValid": dict(access="RO", value=True),
    "Timestamp": dict(access="RO", unit="ns", tip="Device clock in nanoseconds."),
    "TimestampLatchValue": dict(access="RO", unit="ns",
                                tip="Device clock captured by TimestampLatch."),
    "TimestampIncrement": dict(access="RO", value=1, unit="ns"),
    "TimestampLatch": dict(tip="Captures the device clock in TimestampLatchValue."),
    "TimestampReset": dict(tip="Resets the device clock to 0."),
    "TLParamsLocked": dict(value=0, min=0, max=1, vis="Invisible",
                           tip="Set by the host while streaming: locks the parameters that "
                           "change the payload."),
    # --- transport
    "GevCurrentIPAddress": dict(access="RO", repr="IPV4Address"),
    "GevCurrentSubnetMask": dict(access="RO", repr="IPV4Address"),
    "GevCurrentDefaultGateway": dict(access="RO", repr="IPV4Address"),
    "GevPersistentIPAddress": dict(repr="IPV4Address"),
    "GevPersistentSubnetMask": dict(repr="IPV4Address"),
    "GevPersistentDefaultGateway": dict(repr="IPV4Address"),
    "GevMACAddress": dict(access="RO", repr="MACAddress"),
    "GevSCPSPacketSize": dict(value=1500, min=576, max=9000, inc=4, unit="B"),
    "GevSCPD": dict(value=0, min=0, max=100000, unit="ns"),
    "GevTimestampTickFrequency": dict(access="RO", value=1_000_000_000, unit="Hz"),
    "GevHeartbeatTimeout": dict(value=3000, min=500, max=60000, unit="ms"),
    "GevNumberOfInterfaces": dict(access="RO", value=1),
    "U3VVersionMajor": dict(access="RO", value=1), "U3VVersionMinor": dict(access="RO", value=0),
    # --- actions, user sets, chunks, events
    "ActionSelector": dict(value="Action0"),
    "ActionDeviceKey": dict(value=0, min=0, max=0xFFFFFFFF, repr="HexNumber",
                            tip="Key the device expects in action commands."),
    "ActionGroupKey": dict(value=0, min=0, max=0xFFFFFFFF, repr="HexNumber"),
    "ActionGroupMask": dict(value=0, min=0, max=0xFFFFFFFF, repr="HexNumber"),
    "ActionQueueSize": dict(access="RO", value=8), "ActionSignalSize": dict(access="RO", value=1),
    "UserSetSelector": dict(value="Default"),
    "UserSetDefault": dict(value="Default"),
    "ChunkModeActive": dict(value=False, lock=True),
    "ChunkSelector": dict(value="Image"),
    "ChunkEnable": dict(value=False, lock=True),
    "EventSelector": dict(value="ExposureEnd"),
    "EventNotification": dict(value="Off"),
    "LineSelector": dict(value="Line0"),
    "LineMode": dict(value="Input"),
    "LineSource": dict(value="Off"),
    "LineFormat": dict(access="RO"),
    "LineStatus": dict(access="RO"),
    "LineStatusAll": dict(access="RO"),
    "UserOutputSelector": dict(value="UserOutput0"),
    "CounterSelector": dict(value="Counter0"),
    "TimerSelector": dict(value="Timer0"),
    "LUTSelector": dict(value="LUT1"),
    "LUTIndex": dict(value=0, min=0, max=4095),
    "LUTValue": dict(value=0, min=0, max=4095),
    "LUTValueAll": dict(length=4096 * 4),
    "FileAccessBuffer": dict(length=1024),
    "ChunkInferenceBoundingBoxResult": dict(access="RO", length=256),
    "ChunkCRC": dict(access="RO", min=0, max=0xFFFFFFFF),
    "ChunkTimestamp": dict(access="RO", min=0, max=0x7FFFFFFFFFFFFFFF, unit="ns"),
    "ChunkFrameID": dict(access="RO", min=0, max=0x7FFFFFFFFFFFFFFF),
    "ChunkInferenceFrameId": dict(access="RO", min=0, max=0x7FFFFFFFFFFFFFFF),
    "ChunkCurrentDatarate": dict(access="RO", min=0, max=0x7FFFFFFFFFFFFFFF),
}

# Selectors and the features they select. The firmware keeps one bank of the selected
# registers per selector entry (like a camera's register banks).
SELECTORS = {
    "TriggerSelector": ["TriggerMode", "TriggerSource", "TriggerActivation", "TriggerDelay",
                        "TriggerOverlap", "TriggerDivider", "TriggerMultiplier"],
    "GainSelector": ["Gain", "GainAuto"],
    "BlackLevelSelector": ["BlackLevel", "BlackLevelRaw"],
    "BalanceRatioSelector": ["BalanceRatio"],
    "LineSelector": ["LineMode", "LineSource", "LineInverter", "LineStatus", "LineFormat"],
    "UserOutputSelector": ["UserOutputValue"],
    "CounterSelector": ["CounterEventSource", "CounterEventActivation", "CounterResetSource",
                        "CounterResetActivation", "CounterTriggerSource",
                        "CounterTriggerActivation", "CounterDuration", "CounterValue",
                        "CounterValueAtReset", "CounterDelay", "CounterStatus"],
    "TimerSelector": ["TimerDuration", "TimerDelay", "TimerValue", "TimerStatus",
                      "TimerTriggerSource", "TimerTriggerActivation"],
    "EventSelector": ["EventNotification"],
    "ChunkSelector": ["ChunkEnable"],
    "ActionSelector": ["ActionGroupKey", "ActionGroupMask"],
    "LUTSelector": ["LUTEnable", "LUTIndex", "LUTValue"],
    "EncoderSelector": ["EncoderSourceA", "EncoderSourceB", "EncoderMode", "EncoderDivider",
                        "EncoderOutputMode", "EncoderStatus", "EncoderTimeout",
                        "EncoderResetSource", "EncoderResetActivation", "EncoderValue",
                        "EncoderValueAtReset"],
    "SerialPortSelector": ["SerialPortSource", "SerialPortBaudRate", "SerialPortDataBits",
                           "SerialPortStopBits", "SerialPortParity"],
    "FileSelector": ["FileOpenMode", "FileAccessOffset", "FileAccessLength", "FileSize",
                     "FileOperationStatus", "FileOperationResult"],
    "ColorTransformationValueSelector": ["ColorTransformationValue"],
    "DeviceTemperatureSelector": ["DeviceTemperature"],
}

UNIT_SUFFIXES = [("FrameRate", "Hz"), ("LineRate", "Hz"), ("Frequency", "Hz"),
                 ("Timestamp", "ns"), ("Delay", "us"), ("Duration", "us"), ("Timeout", "us"),
                 ("Temperature", "C"), ("Voltage", "V"), ("Current", "A"), ("ExposureTime", "us")]

RO_PREFIXES = ("Event", "Chunk", "Sensor", "DeviceManifest", "DeviceSFNC", "DeviceTLVersion",
               "DeviceGenCP", "U3V", "Link", "PacketResendRequest")
RO_WRITABLE = {"EventSelector", "EventNotification", "ChunkModeActive", "ChunkSelector",
               "ChunkEnable", "U3VMessageChannelID", "EventSerialData"}
RO_SUFFIXES = ("Count", "Status", "Uptime", "Max", "Min", "All", "Result", "Size", "Average")
RO_SUFFIX_WRITABLE = {"AcquisitionFrameCount", "AcquisitionBurstFrameCount", "TriggerDivider",
                      "UserOutputValueAllMask", "AutoExposureGainUpperLimit", "ActionQueueSize",
                      "BalanceWhiteAutoUpperLimit", "AutoExposureExposureTimeUpperLimit",
                      "AutoExposureGreyValueUpperLimit", "SerialReceiveQueueMaxCharacterCount",
                      "SerialTransmitQueueMaxCharacterCount", "TransferQueueMaxBlockCount",
                      "Scan3dAxisMax", "Scan3dAxisMin", "BufferedBurstFrameCountMax",
                      "FileAccessLength", "MultiRoiWindows"}


def entry_symbol(enum, cpp_name: str) -> str:
    """GenICam symbolic name of an enum entry: the C++ name after the type's prefix."""
    suffix = "Enums" if enum.ctype.endswith("Enums") else "Enum"
    base = enum.ctype[:-len(suffix)]
    return cpp_name[len(base) + 1:] if cpp_name.startswith(base + "_") else cpp_name


def split_words(name: str) -> str:
    words = re.findall(r"[A-Z]+(?=[A-Z][a-z]|\d|$)|[A-Z]?[a-z]+|\d+|[A-Z]+", name)
    return " ".join(words) if words else name


def esc(s: str) -> str:
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


# ------------------------------------------------------------------------------------------
@dataclass
class Node:
    name: str
    kind: str                      # float int bool cmd str reg enum
    enum: object = None            # load.Enum for enumerations
    value: object = None
    min: object = None
    max: object = None
    inc: object = None
    pmin: Optional[str] = None
    pmax: Optional[str] = None
    pinc: Optional[str] = None
    unit: str = ""
    access: str = "RW"
    tip: str = ""
    category: str = ""
    vis: str = "Expert"
    lock: Optional[str] = None
    avail: Optional[str] = None
    length: int = 8
    repr: str = ""
    address: int = 0
    hidden: bool = False           # firmware register, not a feature
    selected: list = field(default_factory=list)


KIND = {"IFloat": "float", "IInteger": "int", "IBoolean": "bool", "ICommand": "cmd",
        "IString": "str", "IRegister": "reg"}
KIND_CODE = {"float": "f", "int": "i", "bool": "b", "cmd": "c", "str": "s", "reg": "r",
             "enum": "e"}


def default_access(name: str, kind: str) -> str:
    if kind == "cmd":
        return "RW"
    if name in RO_WRITABLE or name in RO_SUFFIX_WRITABLE:
        return "RW"
    if name.startswith(RO_PREFIXES):
        return "RO"
    if kind in ("int", "float") and name.endswith(RO_SUFFIXES):
        return "RO"
    if kind == "str" and name != "DeviceUserID":
        return "RO"
    return "RW"


def category_of(name: str) -> str:
    if name in EXPLICIT_CATEGORY:
        return EXPLICIT_CATEGORY[name]
    best, blen = "MiscellaneousControl", 0
    for cat, _, prefixes in CATEGORIES:
        for p in prefixes:
            if name.startswith(p) and len(p) > blen:
                best, blen = cat, len(p)
    return best


def unit_of(name: str, kind: str) -> str:
    if kind not in ("int", "float"):
        return ""
    for suf, unit in UNIT_SUFFIXES:
        if name.endswith(suf):
            return unit
    return ""


def camera_nodes(load):
    """The 765 features (data order) and the firmware's hidden registers."""
    enums = {e.ctype: e for e in load.feature_enums()}
    nodes = []
    for name, ntype in load.features():
        m = re.match(r"IEnumerationT< (\w+) >$", ntype)
        kind = "enum" if m else KIND[ntype]
        n = Node(name, kind, enum=enums[m.group(1)] if m else None)
        n.access = default_access(name, kind)
        n.category = category_of(name)
        n.unit = unit_of(name, kind)
        if kind == "str":
            n.length = STRING_LENGTH
            n.value = ""
        elif kind == "reg":
            n.length = 64
        elif kind == "int":
            n.value, n.min, n.max, n.inc = 0, 0, 0x7FFFFFFF, 1
        elif kind == "float":
            n.value, n.min, n.max = 0.0, 0.0, 1_000_000.0
        elif kind == "bool":
            n.value = False
        elif kind == "cmd":
            n.value = 0
        elif kind == "enum":
            n.value = entry_symbol(n.enum, n.enum.cpp_entries[0][0])
        for k, v in P.get(name, {}).items():
            if k == "lock" and v is True:
                v = "TLParamsLocked"
            setattr(n, k, v)
        if not n.tip:
            n.tip = split_words(name) + "."
        n.selected = SELECTORS.get(name, [])
        nodes.append(n)
    byname = {n.name: n for n in nodes}
    for sel, targets in SELECTORS.items():
        assert sel in byname and all(t in byname for t in targets), sel
    hidden = []
    for n in nodes:
        for ref in (n.pmin, n.pmax, n.pinc, n.avail):
            if ref and ref not in byname and ref not in {h.name for h in hidden}:
                hidden.append(Node(ref, "int", value=0, access="RO", hidden=True, vis="Invisible",
                                   tip="Firmware register.", category=""))
        if n.lock and n.lock not in byname and n.lock not in {h.name for h in hidden}:
            hidden.append(Node(n.lock, "int", value=0, access="RO", hidden=True,
                               vis="Invisible", tip="Firmware register.", category=""))
    # emulation controls: extra nodes of the camera map (not Camera members)
    hidden.append(Node("EmuIncompleteFrameInterval", "int", value=0, min=0, max=1_000_000,
                       inc=1, access="RW", vis="Guru", category="EmulationControl",
                       tip="Every Nth frame arrives incomplete (missing packets); 0: never."))
    hidden.append(Node("EmuFrameDelay", "int", value=0, min=0, max=10_000_000, inc=1,
                       unit="us", access="RW", vis="Guru", category="EmulationControl",
                       tip="Extra time the sensor needs per frame, in microseconds."))
    return nodes, hidden


def assign_addresses(nodes, base):
    addr = base
    for n in nodes:
        if n.kind in ("str", "reg"):
            continue
        n.address, addr = addr, addr + 8
    addr = (addr + 0xFF) & ~0xFF
    for n in nodes:
        if n.kind not in ("str", "reg"):
            continue
        n.address = addr
        addr += (n.length + 7) & ~7
    return addr


# ------------------------------------------------------------------------------------------
def _num(v, kind):
    if kind == "float":
        return repr(float(v))
    return str(int(v))


def node_xml(n: Node, implemented=None):
    """XML of one feature: a value node over its register (or the register itself)."""
    out = []
    reg = n.name if n.kind in ("str", "reg") else n.name + "_Reg"
    common = [f"      <ToolTip>{esc(n.tip)}</ToolTip>",
              f"      <DisplayName>{esc(split_words(n.name))}</DisplayName>",
              f"      <Visibility>{n.vis}</Visibility>"]
    flags = []
    if n.avail:
        flags.append(f"      <pIsAvailable>{n.avail}</pIsAvailable>")
    if n.lock:
        flags.append(f"      <pIsLocked>{n.lock}</pIsLocked>")
    if n.access == "RO" and n.kind not in ("str", "reg"):
        flags.append("      <ImposedAccessMode>RO</ImposedAccessMode>")
    sel = [f"      <pSelected>{t}</pSelected>" for t in n.selected]
    regaccess = "RO" if n.access == "RO" else "RW"

    def register(tag, name, sign=None):
        r = [f'    <{tag} Name="{name}">']
        if name != n.name:
            r.append("      <Visibility>Invisible</Visibility>")
        else:
            r += common + flags
        r += [f"      <Address>0x{n.address:08X}</Address>",
              f"      <Length>{n.length}</Length>",
              f"      <AccessMode>{regaccess}</AccessMode>",
              "      <pPort>Device</pPort>",
              "      <Cachable>NoCache</Cachable>"]
        if sign:
            r.append(f"      <Sign>{sign}</Sign>")
        if tag in ("IntReg", "FloatReg"):
            r.append("      <Endianess>LittleEndian</Endianess>")
        r.append(f"    </{tag}>")
        return r

    if n.kind == "str":
        return register("StringReg", n.name)
    if n.kind == "reg":
        return register("Register", n.name)
    if n.kind == "float":
        out += [f'    <Float Name="{n.name}">'] + common + flags + sel
        out.append(f"      <pValue>{reg}</pValue>")
        out.append(f"      <pMin>{n.pmin}</pMin>" if n.pmin else f"      <Min>{_num(n.min, 'float')}</Min>")
        out.append(f"      <pMax>{n.pmax}</pMax>" if n.pmax else f"      <Max>{_num(n.max, 'float')}</Max>")
        if n.unit:
            out.append(f"      <Unit>{esc(n.unit)}</Unit>")
        out.append(f"      <Representation>{n.repr or 'PureNumber'}</Representation>")
        out.append("    </Float>")
        return out + register("FloatReg", reg)
    if n.kind == "int":
        out += [f'    <Integer Name="{n.name}">'] + common + flags + sel
        out.append(f"      <pValue>{reg}</pValue>")
        out.append(f"      <pMin>{n.pmin}</pMin>" if n.pmin else f"      <Min>{_num(n.min, 'int')}</Min>")
        out.append(f"      <pMax>{n.pmax}</pMax>" if n.pmax else f"      <Max>{_num(n.max, 'int')}</Max>")
        out.append(f"      <pInc>{n.pinc}</pInc>" if n.pinc else f"      <Inc>{_num(n.inc or 1, 'int')}</Inc>")
        if n.unit:
            out.append(f"      <Unit>{esc(n.unit)}</Unit>")
        out.append(f"      <Representation>{n.repr or 'Linear'}</Representation>")
        out.append("    </Integer>")
        return out + register("IntReg", reg, "Signed")
    if n.kind == "bool":
        out += [f'    <Boolean Name="{n.name}">'] + common + flags + sel
        out += [f"      <pValue>{reg}</pValue>", "      <OnValue>1</OnValue>",
                "      <OffValue>0</OffValue>", "    </Boolean>"]
        return out + register("IntReg", reg, "Unsigned")
    if n.kind == "cmd":
        out += [f'    <Command Name="{n.name}">'] + common + flags
        out += [f"      <pValue>{reg}</pValue>", "      <CommandValue>1</CommandValue>",
                "    </Command>"]
        return out + register("IntReg", reg, "Unsigned")
    if n.kind == "enum":
        out += [f'    <Enumeration Name="{n.name}">'] + common + flags + sel
        for cpp, value in n.enum.cpp_entries:
            sym = entry_symbol(n.enum, cpp)
            out.append(f'      <EnumEntry Name="EnumEntry_{n.name}_{sym}">')
            if implemented is not None and sym not in implemented:
                out.append("        <pIsImplemented>EmuFalse</pIsImplemented>")
            out.append(f"        <Value>{value}</Value>")
            out.append(f"        <Symbolic>{esc(sym)}</Symbolic>")
            out.append("      </EnumEntry>")
        out += [f"      <pValue>{reg}</pValue>", "    </Enumeration>"]
        return out + register("IntReg", reg, "Unsigned")
    raise ValueError(n.kind)


def hidden_xml(n: Node):
    if n.category:  # emulation controls are visible features of their own category
        return node_xml(n)
    return [f'    <IntReg Name="{n.name}">',
            "      <Visibility>Invisible</Visibility>",
            f"      <Address>0x{n.address:08X}</Address>",
            "      <Length>8</Length>",
            "      <AccessMode>RO</AccessMode>",
            "      <pPort>Device</pPort>",
            "      <Cachable>NoCache</Cachable>",
            "      <Sign>Signed</Sign>",
            "      <Endianess>LittleEndian</Endianess>",
            "    </IntReg>"]


PLACEHOLDER = "<!--PixelFormat-->"


def document(model_name, vendor, tip, categories, nodes, hidden, implemented=None):
    L = ['<?xml version="1.0" encoding="utf-8"?>',
         f'<RegisterDescription ModelName="{esc(model_name)}" VendorName="{esc(vendor)}" '
         f'ToolTip="{esc(tip)}" StandardNameSpace="None" SchemaMajorVersion="1" '
         'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" '
         'SubMinorVersion="0" ProductGuid="00000000-0000-0000-0000-000000000000" '
         'VersionGuid="00000000-0000-0000-0000-000000000000">']
    L.append('    <Category Name="Root">')
    L.append("      <Visibility>Beginner</Visibility>")
    L += [f"      <pFeature>{c}</pFeature>" for c, _, members in categories if members]
    L.append("    </Category>")
    for cat, display, members in categories:
        if not members:
            continue
        L.append(f'    <Category Name="{cat}">')
        L.append(f"      <ToolTip>{esc(display)}.</ToolTip>")
        L.append(f"      <DisplayName>{esc(display)}</DisplayName>")
        L.append("      <Visibility>Beginner</Visibility>")
        L += [f"      <pFeature>{m}</pFeature>" for m in members]
        L.append("    </Category>")
    for n in nodes:
        if n.name == "PixelFormat" and implemented == PLACEHOLDER:
            L.append(PLACEHOLDER)
            continue
        L += node_xml(n, implemented if n.name == "PixelFormat" else None)
    for h in hidden:
        L += hidden_xml(h)
    L += ['    <Integer Name="EmuFalse">', "      <Visibility>Invisible</Visibility>",
          "      <Value>0</Value>", "    </Integer>",
          '    <Port Name="Device">', "      <Visibility>Invisible</Visibility>", "    </Port>",
          "</RegisterDescription>", ""]
    return "\n".join(L)


def camera_categories(nodes, hidden):
    cats = [(c, d, []) for c, d, _ in CATEGORIES] + [
        ("MiscellaneousControl", "Miscellaneous Control", []),
        ("EmulationControl", "Emulation Control", [])]
    idx = {c: m for c, _, m in cats}
    for n in nodes + hidden:
        if n.category:
            idx[n.category].append(n.name)
    return cats


# ------------------------------------------------------------------------------------------
# Transport-layer modules: fields of the data records; values come from the SDK at runtime.
TL_MODULES = [("system", "TransportLayerSystem"), ("interface", "TransportLayerInterface"),
              ("device", "TransportLayerDevice"), ("stream", "TransportLayerStream")]
TL_WRITABLE = {
    "InterfaceSelector", "EnumerateGEVInterfaces", "EnumerateUSBInterfaces",
    "EnumerateGen2Cameras", "GEVAutoAssignIPEnable", "GevInterfaceGatewaySelector",
    "GevInterfaceSubnetSelector", "GevActionDeviceKey", "GevActionGroupKey",
    "GevActionGroupMask", "GevActionTime", "GevActionAckRequired", "DeviceUnlock",
    "DeviceSelector", "IncompatibleDeviceSelector", "GevDeviceForceIPAddress",
    "GevDeviceForceSubnetMask", "GevDeviceForceGateway", "GevDeviceReadAndWriteTimeout",
    "GevDeviceMaximumRetryCount", "DeviceMulticastMonitorMode", "StreamSelector",
    "StreamBufferCountManual", "StreamBufferCountMode", "StreamBufferHandlingMode",
    "StreamCRCCheckEnable", "StreamPacketResendEnable", "StreamPacketResendTimeout",
    "StreamPacketResendMaxRequests", "GevDeviceMaximumPacketSize",
}
TL_P = {
    "StreamBufferCountManual": dict(value=10, min=1, pmax="StreamBufferCountMax",
                                    lock="StreamIsGrabbing_Reg",
                                    tip="Number of buffers of the stream."),
    "StreamBufferHandlingMode": dict(value="OldestFirst",
                                     tip="Which frame GetNextImage delivers and which is "
                                     "dropped when no buffer is free."),
    "StreamBufferCountMode": dict(value="Manual", lock="StreamIsGrabbing_Reg"),
    "StreamBufferCountMax": dict(value=1000),
    "StreamLostFrameCount": dict(tip="Frames lost because no buffer was free."),
    "StreamDroppedFrameCount": dict(tip="Frames delivered to a buffer and discarded before "
                                    "the application got them."),
    "StreamIncompleteFrameCount": dict(tip="Frames delivered incomplete."),
    "GevDeviceMaximumPacketSize": dict(value=1500, min=576, max=9000, inc=4),
    "GevActionDeviceKey": dict(min=0, max=0xFFFFFFFF, repr="HexNumber"),
    "GevActionGroupKey": dict(min=0, max=0xFFFFFFFF, repr="HexNumber"),
    "GevActionGroupMask": dict(min=0, max=0xFFFFFFFF, repr="HexNumber"),
    "InterfaceSelector": dict(min=0, pmax="InterfaceSelector_Max"),
    "DeviceSelector": dict(min=0, pmax="DeviceSelector_Max"),
    "IncompatibleDeviceSelector": dict(min=0, max=0),
    "StreamSelector": dict(min=0, pmax="StreamSelector_Max"),
    "GevDeviceReadAndWriteTimeout": dict(value=200000, min=1000, max=10_000_000, unit="us"),
    "GevDeviceMaximumRetryCount": dict(value=3, min=0, max=100),
    "StreamPacketResendTimeout": dict(value=100, min=1, max=10000, unit="ms"),
    "StreamPacketResendMaxRequests": dict(value=3, min=0, max=100),
    "StreamBufferAlignment": dict(value=64),
}
TL_SELECTORS = {
    "InterfaceSelector": ["InterfaceID", "InterfaceDisplayName", "GevInterfaceMACAddress",
                          "GevInterfaceDefaultIPAddress", "GevInterfaceDefaultSubnetMask",
                          "GevInterfaceDefaultGateway"],
    "DeviceSelector": ["DeviceID", "DeviceVendorName", "DeviceModelName", "DeviceSerialNumber",
                       "DeviceAccessStatus", "GevDeviceIPAddress", "GevDeviceSubnetMask",
                       "GevDeviceGateway", "GevDeviceMACAddress"],
}


def tl_nodes(load, record):
    enums = {e.ctype: e for e in load.tl_enums()}
    nodes = []
    for name, ntype in load.tl_records()[record]:
        m = re.match(r"IEnumerationT< (\w+) >$", ntype)
        kind = "enum" if m else KIND[ntype]
        n = Node(name, kind, enum=enums[m.group(1)] if m else None)
        n.access = "RW" if (name in TL_WRITABLE or kind == "cmd") else "RO"
        n.vis = "Beginner"
        if kind == "str":
            n.length, n.value = STRING_LENGTH, ""
        elif kind == "reg":
            n.length = 64
        elif kind == "int":
            n.value, n.min, n.max, n.inc = 0, 0, 0x7FFFFFFFFFFFFFFF, 1
            if "Address" in name or "Mask" in name and "Group" not in name or "Gateway" in name:
                n.repr = "IPV4Address"
            if "MACAddress" in name:
                n.repr = "MACAddress"
        elif kind == "float":
            n.value, n.min, n.max = 0.0, 0.0, 1e12
        elif kind == "bool":
            n.value = False
        elif kind == "cmd":
            n.value = 0
        elif kind == "enum":
            n.value = entry_symbol(n.enum, n.enum.cpp_entries[0][0])
        for k, v in TL_P.get(name, {}).items():
            setattr(n, k, v)
        if not n.tip:
            n.tip = split_words(name) + "."
        n.selected = [t for t in TL_SELECTORS.get(name, []) if any(x[0] == t for x in
                                                                    load.tl_records()[record])]
        n.category = record
        nodes.append(n)
    byname = {n.name for n in nodes} | {n.name + "_Reg" for n in nodes}
    hidden = []
    for n in nodes:
        for ref in (n.pmax, n.lock):
            if ref and ref not in byname and ref not in {h.name for h in hidden}:
                hidden.append(Node(ref, "int", value=0, access="RO", hidden=True,
                                   vis="Invisible"))
    return nodes, hidden


# ------------------------------------------------------------------------------------------
def c_str(s: str) -> str:
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def c_ident(name: str) -> str:
    return name


def _default_init(n: Node):
    """(int value, double value, string) of a register's power-on content."""
    if n.kind == "float":
        return 0, float(n.value or 0.0), ""
    if n.kind in ("str",):
        return 0, 0.0, str(n.value or "")
    if n.kind == "reg":
        return 0, 0.0, ""
    if n.kind == "enum":
        syms = [entry_symbol(n.enum, c) for c, _ in n.enum.cpp_entries]
        return dict(zip(syms, (v for _, v in n.enum.cpp_entries)))[n.value], 0.0, ""
    if n.kind == "bool":
        return int(bool(n.value)), 0.0, ""
    return int(n.value or 0), 0.0, ""


INT64_MAX = 0x7FFFFFFFFFFFFFFF


def _limits(n: Node):
    """Static limits the firmware checks on every write (dynamic ones are its own)."""
    lo, hi, inc, flo, fhi = -INT64_MAX - 1, INT64_MAX, 1, -1e308, 1e308
    if n.kind == "int" and not n.hidden:
        lo = int(n.min) if n.min is not None and not n.pmin else lo
        hi = int(n.max) if n.max is not None and not n.pmax else hi
        inc = int(n.inc) if n.inc and not n.pinc else 1
    elif n.kind == "enum":
        lo, hi = 0, len(n.enum.cpp_entries) - 1
    elif n.kind in ("bool", "cmd"):
        lo, hi = 0, 1
    elif n.kind == "float":
        flo = float(n.min) if n.min is not None and not n.pmin else flo
        fhi = float(n.max) if n.max is not None and not n.pmax else fhi
    return lo, hi, inc, flo, fhi


def _ll(v: int) -> str:
    return "(-0x7FFFFFFFFFFFFFFFLL - 1)" if v == -INT64_MAX - 1 else f"{v}LL"


def _reg_table(ns, nodes):
    L = [f"namespace {ns} {{"]
    for n in nodes:
        L.append(f"constexpr uint64_t {c_ident(n.name)} = 0x{n.address:08X}ULL;")
    # lock and availability registers by node name (a value node stands for its register)
    addr = {n.name: n.address for n in nodes}
    addr.update({n.name + "_Reg": n.address for n in nodes})
    L.append(f"constexpr RegInfo kTable[] = {{")
    for n in nodes:
        i, d, s = _default_init(n)
        lo, hi, inc, flo, fhi = _limits(n)
        # chunk values are read-only nodes over registers the host fills (ChunkData::SetChunks)
        ro = n.access == "RO" and not n.name.startswith("Chunk")
        L.append(f"    {{{c_str(n.name)}, 0x{n.address:08X}ULL, {n.length}, "
                 f"'{KIND_CODE[n.kind]}', {'true' if ro else 'false'}, "
                 f"{i}LL, {d!r}, {c_str(s)}, {_ll(lo)}, {_ll(hi)}, {inc}LL, {flo!r}, {fhi!r}, "
                 f"0x{addr.get(n.lock, 0):08X}ULL, 0x{addr.get(n.avail, 0):08X}ULL}},")
    L.append("};")
    L.append(f"constexpr size_t kCount = {len(nodes)};")
    L.append(f"}} // namespace {ns}")
    return L


def _selector_table(ns, selectors, byname):
    L = [f"namespace {ns}Banks {{"]
    for sel, targets in selectors.items():
        targets = [t for t in targets if t in byname]
        if sel not in byname or not targets:
            continue
        L.append(f"constexpr uint64_t k{sel}[] = {{"
                 + ", ".join(f"{ns}::{t}" for t in targets) + "};")
    L.append("constexpr SelectorBank kBanks[] = {")
    for sel, targets in selectors.items():
        targets = [t for t in targets if t in byname]
        if sel not in byname or not targets:
            continue
        count = len(byname[sel].enum.cpp_entries) if byname[sel].kind == "enum" else 64
        L.append(f"    {{{ns}::{sel}, {count}, k{sel}, {len(targets)}}},")
    L.append("};")
    L.append(f"}} // namespace {ns}Banks")
    return L


def generate(load):
    """-> (files for the private folder: {relative path: text})."""
    files = {}
    cam, cam_hidden = camera_nodes(load)
    end = assign_addresses(cam + cam_hidden, CAMERA_BASE)
    cats = camera_categories(cam, cam_hidden)
    pf_enum = next(e for e in load.feature_enums() if e.ctype == "PixelFormatEnums")
    pf_syms = {entry_symbol(pf_enum, c) for c, _ in pf_enum.cpp_entries}
    xml = {}
    # one camera text with the PixelFormat node left out; each model adds its own
    embedded = {"camera": document("Camera", "Corvantis", "Emulated camera", cats, cam,
                                   cam_hidden, implemented=PLACEHOLDER)}
    pf_node = next(n for n in cam if n.name == "PixelFormat")
    for key, m in MODELS.items():
        assert all(f in pf_syms for f in m["formats"]), key
        frag = "\n".join(node_xml(pf_node, set(m["formats"])))
        embedded["pf_" + key] = frag
        head = embedded["camera"].replace('ModelName="Camera"', f'ModelName="{m["model_name"]}"')
        head = head.replace('ToolTip="Emulated camera"', f'ToolTip="{esc(m["description"])}"')
        xml[key] = head.replace(PLACEHOLDER, frag)
    tl = {}
    for mod, record in TL_MODULES:
        nodes, hidden = tl_nodes(load, record)
        assign_addresses(nodes + hidden, TL_BASE)
        tl[mod] = (record, nodes, hidden)
        xml["tl_" + mod] = document(f"TL{mod.capitalize()}", "Corvantis",
                                    f"Transport layer {mod} module",
                                    [(record, record, [n.name for n in nodes])], nodes, hidden)
    for k, text in xml.items():
        files[f"devices/{k}.xml"] = text
    embedded.update({k: v for k, v in xml.items() if k.startswith("tl_")})

    # XML texts as C++ literals (split: compilers limit a single literal's length)
    inc = ["// Generated by tools/sdkgen/devicexml.py from data/; do not edit.", ""]
    for k, text in embedded.items():
        inc.append(f"static const char *const kXml_{k}[] = {{")
        lines = text.split("\n")
        for i in range(0, len(lines), 200):
            chunk = "\n".join(lines[i:i + 200]) + ("\n" if i + 200 < len(lines) else "")
            inc.append(f'R"CORVXML({chunk})CORVXML",')
        inc.append("nullptr};")
    files["EmuDeviceXml.inc"] = "\n".join(inc) + "\n"

    # register tables
    H = ["// Generated by tools/sdkgen/devicexml.py from data/; do not edit.",
         "// Register maps of the emulated devices and transport-layer modules.",
         "#pragma once", "#include <cstddef>", "#include <cstdint>",
         "#include <Corvantis/GeneratedEnums.h>", "",
         "namespace Corvantis { namespace Emu {", "",
         "// kind: f double, i int64, b bool, c command, e enumeration (int64), s string, r raw",
         "// min/max/inc: static limits of integers, enumerations (entry indexes) and booleans;",
         "// fmin/fmax of floats.",
         "struct RegInfo { const char *name; uint64_t address; uint32_t length; char kind;",
         "                 bool readOnly; long long i; double d; const char *s;",
         "                 long long min; long long max; long long inc; double fmin; double fmax;",
         "                 uint64_t lockReg; uint64_t availReg; };",
         "// lockReg: writes refused while that register is non-zero; availReg: refused while zero.",
         "struct SelectorBank { uint64_t selector; uint32_t entries; const uint64_t *selected;",
         "                      uint32_t count; };",
         "struct ModelInfo { const char *key; const char *modelName; const char *family;",
         "                   const char *chroma; unsigned streams; unsigned sensorWidth;",
         "                   unsigned sensorHeight; bool bayer; unsigned binningMax;",
         "                   const char *description; const PixelFormatEnums *formats;",
         "                   unsigned formatCount; bool inference; };",
         ""]
    H += _reg_table("DevReg", cam + cam_hidden)
    H.append(f"constexpr uint64_t kDeviceRegisterEnd = 0x{end:08X}ULL;")
    H += _selector_table("DevReg", SELECTORS, {n.name: n for n in cam})
    for mod, (record, nodes, hidden) in tl.items():
        ns = "TL" + mod.capitalize() + "Reg"
        H += _reg_table(ns, nodes + hidden)
        H += _selector_table(ns, TL_SELECTORS, {n.name: n for n in nodes})
    H.append("")
    for key, m in MODELS.items():
        H.append(f"constexpr PixelFormatEnums kFormats_{key}[] = {{"
                 + ", ".join(f"PixelFormat_{f}" for f in m["formats"]) + "};")
    H.append("constexpr ModelInfo kModels[] = {")
    for key, m in MODELS.items():
        H.append(f"    {{{c_str(key)}, {c_str(m['model_name'])}, {c_str(m['family'])}, "
                 f"{c_str(m['chroma'])}, {m['streams']}, {m['sensor'][0]}, {m['sensor'][1]}, "
                 f"{'true' if m['bayer'] else 'false'}, {m['binning']}, "
                 f"{c_str(m['description'])}, kFormats_{key}, {len(m['formats'])}, "
                 f"{'true' if m.get('inference') else 'false'}}},")
    H.append("};")
    H += ["", "}} // namespace Corvantis::Emu", ""]
    files["EmuDeviceTables.h"] = "\n".join(H)
    return files


