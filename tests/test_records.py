"""Plain records and GenApi value classes: defaults, field access and its bounds,
reserved arrays, borrowed class-typed fields, enum text conversion."""
import os
import subprocess
import sys

import pytest

import _PyCorv
import PyCorv

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "data"))
import load  # noqa: E402

F = pytest.approx

DEFAULTS = {
    "LibraryVersion": dict(major=0, minor=0, type=0, build=0),
    "ActionCommandResult": dict(DeviceAddress=0, Status=PyCorv.CORVANTIS_ACTION_COMMAND_STATUS_OK),
    "PNGOption": dict(interlaced=False, compressionLevel=6),
    "PPMOption": dict(binaryFile=True),
    "PGMOption": dict(binaryFile=True),
    "TIFFOption": dict(compression=PyCorv.CORVANTIS_TIFF_COMPRESS_METHOD_LZW),
    "JPEGOption": dict(progressive=False, quality=75),
    "JPG2Option": dict(quality=16),
    "BMPOption": dict(indexedColor_8bit=False),
    "SIOption": dict(),
    "AVIOption": dict(frameRate=15.0, width=0, height=0),
    "MJPGOption": dict(frameRate=15.0, quality=75, width=0, height=0),
    "H264Option": dict(frameRate=15.0, width=0, height=0, bitrate=1000000, useMP4=False, crf=23),
    "CCMSettings": dict(Application=PyCorv.CORVANTIS_CCM_APPLICATION_MICROSCOPY,
                        Type=PyCorv.CORVANTIS_CCM_TYPE_LINEAR, Sensor=PyCorv.CORVANTIS_CCM_SENSOR_IMX250,
                        ColorTemperature=PyCorv.CORVANTIS_CCM_COLOR_TEMP_LED_4649K,
                        ColorSpace=PyCorv.CORVANTIS_CCM_COLOR_SPACE_SRGB),
    "ImagePixel": dict(u=0, v=0),
    "Stereo3DPoint": dict(x=0.0, y=0.0, z=0.0, r=0, g=0, b=0),
    "PointCloudParameters": dict(decimationFactor=1, ROIImageLeft=0, ROIImageTop=0, ROIImageRight=2048,
                                 ROIImageBottom=1536, ROIWorldCoordinatesXMin=-500.0,
                                 ROIWorldCoordinatesXMax=500.0, ROIWorldCoordinatesYMin=-500.0,
                                 ROIWorldCoordinatesYMax=500.0, ROIWorldCoordinatesZMin=0.0,
                                 ROIWorldCoordinatesZMax=500.0),
    "StereoCameraParameters": dict(coordinateOffset=0.0, baseline=F(0.24), focalLength=1300.0,
                                   principalPointU=1024.0, principalPointV=768.0,
                                   disparityScaleFactor=0.015625, invalidDataValue=0.0, invalidDataFlag=True),
    "InferenceBoxRect": dict(topLeftXCoord=0, topLeftYCoord=0, bottomRightXCoord=0, bottomRightYCoord=0),
    "InferenceBoxCircle": dict(centerXCoord=0, centerYCoord=0, radius=0),
    "InferenceBoxRotatedRect": dict(topLeftXCoord=0, topLeftYCoord=0, bottomRightXCoord=0,
                                    bottomRightYCoord=0, rotationAngle=0),
    "InferenceBoundingBox": dict(boxType=PyCorv.INFERENCE_BOX_TYPE_RECTANGLE, classId=0, confidence=0.0),
    "DeviceEventInferenceData": dict(result=0, confidence=0.0, frameID=0),
    "DeviceEventExposureEndData": dict(frameID=0),
    "Version_t": dict(Major=0, Minor=0, SubMinor=0),
}


@pytest.mark.parametrize("record", sorted(DEFAULTS))
def test_defaults(record):
    obj = getattr(PyCorv, record)()
    for field, expected in DEFAULTS[record].items():
        value = getattr(obj, field)
        assert value == expected, field
        assert type(value) is type(expected if not isinstance(expected, type(F(0))) else 0.0), field


U32 = [0, 2**32 - 1]
I16 = [-2**15, 2**15 - 1]
BOOL = [True, False]
# (record, field, accepted values, refused values with their exception)
FIELDS = [
    ("LibraryVersion", "build", U32, [(-1, OverflowError), (2**32, OverflowError), (1.0, TypeError)]),
    ("ActionCommandResult", "DeviceAddress", U32, [(-1, OverflowError)]),
    ("ActionCommandResult", "Status", [-5, 36863], [(2**31, OverflowError), ("OK", TypeError)]),
    ("PNGOption", "interlaced", BOOL, [(1, TypeError), (None, TypeError)]),
    ("PNGOption", "compressionLevel", U32, [(-1, OverflowError)]),
    ("TIFFOption", "compression", [PyCorv.CORVANTIS_TIFF_COMPRESS_METHOD_NONE, 1234], [(1.5, TypeError)]),
    ("JPEGOption", "quality", U32, [(-1, OverflowError)]),
    ("H264Option", "useMP4", BOOL, [(1, TypeError)]),
    ("H264Option", "crf", U32, [(-1, OverflowError)]),
    ("MJPGOption", "frameRate", [0.5, 60, -1.0], [("15", TypeError), (1e39, OverflowError)]),
    ("StereoCameraParameters", "invalidDataFlag", BOOL, [(0, TypeError)]),
    ("Stereo3DPoint", "r", [0, 255], [(256, OverflowError), (-1, OverflowError)]),
    ("InferenceBoxRect", "topLeftXCoord", I16, [(40000, OverflowError), (-40000, OverflowError)]),
    ("InferenceBoundingBox", "classId", I16, [(2**15, OverflowError)]),
    ("DeviceEventInferenceData", "frameID", [0, 2**64 - 1], [(2**64, OverflowError), (-1, OverflowError)]),
    ("DeviceEventInferenceData", "result", U32, [(-1, OverflowError)]),
    ("Version_t", "SubMinor", [0, 65535], [(65536, OverflowError), (-1, OverflowError)]),
]


@pytest.mark.parametrize("record,field,good,bad", FIELDS, ids=[f"{r}.{f}" for r, f, _, _ in FIELDS])
def test_field_round_trip_and_bounds(record, field, good, bad):
    obj = getattr(PyCorv, record)()
    for value in good:
        setattr(obj, field, value)
        assert getattr(obj, field) == value
    keep = getattr(obj, field)
    for value, exc in bad:
        with pytest.raises(exc, match=f"in method '{record}_{field}_set', argument 2 of type"):
            setattr(obj, field, value)
        assert getattr(obj, field) == keep


@pytest.mark.parametrize("record,size", [("PNGOption", 16), ("SIOption", 16), ("TIFFOption", 16),
                                         ("AVIOption", 192), ("MJPGOption", 192), ("H264Option", 256)])
def test_reserved_array(record, size):
    a, b = getattr(PyCorv, record)(), getattr(PyCorv, record)()
    ptr = a.reserved
    assert "unsigned int *" in repr(ptr)
    b.reserved = ptr  # copies from the other record's array
    with pytest.raises(ValueError) as err:
        a.reserved = None
    assert str(err.value) == f"invalid null reference in variable 'reserved' of type 'unsigned int [{size}]'"
    with pytest.raises(TypeError):
        a.reserved = PyCorv.PNGOption()


@pytest.mark.parametrize("outer,field,inner,attr", [
    ("Stereo3DPoint", "pixel", "ImagePixel", "u"),
    ("InferenceBoundingBox", "rect", "InferenceBoxRect", "bottomRightYCoord"),
    ("InferenceBoundingBox", "circle", "InferenceBoxCircle", "radius"),
    ("InferenceBoundingBox", "rotatedRect", "InferenceBoxRotatedRect", "rotationAngle"),
])
def test_class_field_is_borrowed_and_set_by_copy(outer, field, inner, attr):
    rec = getattr(PyCorv, outer)()
    view = getattr(rec, field)
    assert isinstance(view, getattr(PyCorv, inner)) and not view.thisown
    setattr(view, attr, 7)  # writes into the outer record
    assert getattr(getattr(rec, field), attr) == 7

    src = getattr(PyCorv, inner)()
    setattr(src, attr, 11)
    setattr(rec, field, src)
    setattr(src, attr, 12)  # the record holds its own copy
    assert getattr(getattr(rec, field), attr) == 11
    with pytest.raises(ValueError, match="invalid null reference"):
        setattr(rec, field, None)


def test_borrowed_field_outliving_record_is_not_owned():
    # the view must not free memory of the record when it dies first or last
    pixel = PyCorv.Stereo3DPoint().pixel
    assert not pixel.thisown


def test_ccm_custom_code_is_a_wrapped_string():
    a, b = PyCorv.CCMSettings(), PyCorv.CCMSettings()
    assert "std::string *" in repr(a.CustomCCMCode)
    b.CustomCCMCode = a.CustomCCMCode
    with pytest.raises(TypeError, match=r"argument 2 of type 'std::string const &'"):
        a.CustomCCMCode = "abc"
    with pytest.raises(ValueError, match="invalid null reference"):
        a.CustomCCMCode = None


ENUM_CLASSES = ["ESign", "EEndianess", "ERepresentation", "EVisibility", "EAccessMode", "ECachingMode",
                "ENameSpace", "EYesNo", "EStandardNameSpace", "ESlope", "EDisplayNotation",
                "EInputDirection", "EGenApiSchemaVersion"]
ENUM_ENTRIES = {e.ctype: e.entries for e in load.genapi_enums()}


@pytest.mark.parametrize("enum", ENUM_CLASSES)
def test_enum_class_to_string(enum):
    cls = getattr(PyCorv, enum + "Class")
    for name, value in ENUM_ENTRIES[enum]:
        assert getattr(_PyCorv, name) == value
        assert cls.ToString(value) == name
    assert isinstance(cls(), cls)


@pytest.mark.parametrize("call", [
    lambda: PyCorv.EAccessModeClass.ToString(12345),
    lambda: PyCorv.EVisibilityClass.ToString(4),  # undefined visibility is 99, not 4
    lambda: PyCorv.EAccessModeClass.FromString("RW", None),
    lambda: PyCorv.ESignClass.FromString(b"Signed", None),
])
def test_enum_class_refuses_unknown_value_and_null_target(call):
    with pytest.raises(PyCorv.CorvantisException):
        call()
    assert PyCorv.CorvantisException.errorcode == PyCorv.CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT


def test_enum_class_argument_errors():
    with pytest.raises(ValueError, match="Input not of type str."):
        PyCorv.EAccessModeClass.FromString(5, None)
    with pytest.raises(TypeError, match="Wrong number or type of arguments for overloaded function "
                                        "'EAccessModeClass_ToString'"):
        PyCorv.EAccessModeClass.ToString("RW")


def test_owned_value_classes_die_without_leak():
    # every record created from Python is owned; its death must free it, not report a leak
    code = ("import PyCorv\n"
            "for n in ('Version_t', 'EAccessModeClass', 'PNGOption', 'H264Option', 'Stereo3DPoint',\n"
            "          'InferenceBoundingBox', 'LibraryVersion', 'CCMSettings', 'ImageUtilityStereo'):\n"
            "    getattr(PyCorv, n)()\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert "memory leak" not in out.stdout + out.stderr


def test_flat_record_functions():
    rec = _PyCorv.new_JPG2Option()
    assert _PyCorv.JPG2Option_quality_get(rec) == 16
    _PyCorv.JPG2Option_quality_set(rec, 3)
    assert _PyCorv.JPG2Option_quality_get(rec) == 3
    _PyCorv.delete_JPG2Option(rec)
    with pytest.raises(TypeError, match=r"in method 'JPG2Option_quality_get', argument 1 of type "
                                        r"'Corvantis::JPG2Option \*'"):
        _PyCorv.JPG2Option_quality_get(PyCorv.PNGOption())


@pytest.fixture
def depth_thresholds():
    saved = (PyCorv.cvar.ImageUtilityStereo_maxDepthThresholdInMm,
             PyCorv.cvar.ImageUtilityStereo_maxDepthThresholdInMeter)
    yield
    PyCorv.cvar.ImageUtilityStereo_maxDepthThresholdInMm, PyCorv.cvar.ImageUtilityStereo_maxDepthThresholdInMeter = saved


def test_depth_thresholds(depth_thresholds):
    assert 0 < _PyCorv.ImageUtilityStereo_maxDepthThresholdInMeter_get() \
        <= _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_get()
    _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_set(5000)
    assert PyCorv.cvar.ImageUtilityStereo_maxDepthThresholdInMm == 5000
    with pytest.raises(OverflowError, match="in variable 'Corvantis::ImageUtilityStereo::maxDepthThresholdInMm'"):
        _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_set(70000)
    assert _PyCorv.ImageUtilityStereo_maxDepthThresholdInMm_get() == 5000
