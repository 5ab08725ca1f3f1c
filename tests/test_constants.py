"""Module constants of _PyCorv: values, types and registration order, checked against the
shared tables in data/ and against a few literal values so that a wrong table is caught too."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "data"))
import load  # noqa: E402

DEFINITIONS, FEATURES_GENAPI, TRAILING = load.constants()
EXPECTED = DEFINITIONS + FEATURES_GENAPI + TRAILING
EXPECTED_NAMES = [n for n, _ in EXPECTED]


@pytest.fixture(scope="module")
def mod():
    return pytest.importorskip("_PyCorv")


@pytest.fixture(scope="module")
def registered(mod):
    """(name, value) of the module's constants in module dictionary (registration) order."""
    wanted = set(EXPECTED_NAMES)
    return [(k, v) for k, v in vars(mod).items() if k in wanted]


# --- the table itself --------------------------------------------------------------------

def test_table_sizes_and_types():
    assert (len(DEFINITIONS), len(FEATURES_GENAPI), len(TRAILING)) == (237, 1781 + 84, 93)
    assert len(set(EXPECTED_NAMES)) == len(EXPECTED) == 2195
    strs = [n for n, v in EXPECTED if isinstance(v, str)]
    assert strs == ["PLATFORM_NAME", "__LINE_STR__", "__LOCATION__", "__WARN__", "__ERR__",
                    "__TODO__"]
    assert all(type(v) is int for n, v in EXPECTED if n not in strs)


@pytest.mark.parametrize("pos, name", [
    (1, "CORVANTIS_ERR_SUCCESS"), (237, "CORVANTIS_CCM_APPLICATION_MICROSCOPY"),
    (238, "ExposureMode_Timed"), (240, "NUM_EXPOSUREMODE"), (2018, "NUM_CXPPOCXPSTATUS"),
    (2019, "Signed"), (2102, "_Undefined"), (2103, "USE_TEMP_CACHE_FILE"),
    (2104, "PLATFORM_NAME"), (2109, "__TODO__"), (2110, "StreamType_GigEVision"),
    (2188, "NUMTLTYPE"), (2189, "INFERENCE_BOX_TYPE_RECTANGLE"),
    (2195, "QORL_CORVANTIS_VERSION_BUILD"),
])
def test_family_boundaries(pos, name):
    assert EXPECTED_NAMES[pos - 1] == name


def _count_runs(pairs, is_count):
    """Splits a run of (name, value) into enums closed by their count constants."""
    runs, cur = [], []
    for n, v in pairs:
        if is_count(n):
            runs.append((n, v, cur))
            cur = []
        else:
            cur.append((n, v))
    assert not cur, "entries after the last count constant"
    return runs


def _check_indexed(runs):
    for count_name, count, entries in runs:
        assert count == len(entries), count_name
        assert [v for _, v in entries] == list(range(count)), count_name


def test_feature_and_tl_enums_are_indexed_with_counts():
    features = FEATURES_GENAPI[:1781]
    runs = _count_runs(features, lambda n: n.startswith("NUM_"))
    assert len(runs) == 198
    _check_indexed(runs)
    tl = TRAILING[7:7 + 79]
    runs = _count_runs(tl, lambda n: n.startswith("NUM"))
    assert len(runs) == 16
    _check_indexed(runs)


def test_enum_objects_agree_with_constants():
    for e in load.feature_enums() + load.tl_enums():
        base = e.ctype[:-len("Enums")] if e.kind == "feature" else e.ctype[:-len("Enum")]
        assert e.count_name == ("NUM_" if e.kind == "feature" else "NUM") + base.upper()
        odd = [n for n, _ in e.entries if not n.startswith(base + "_")]
        assert odd == (["UNKNOWN_PIXELFORMAT"] if e.ctype == "PixelFormatEnums" else [])
    assert len(load.typed_enums()) == 214
    assert load.feature_enums()[0].ctype == "ExposureModeEnums"
    assert load.feature_enums()[-1].ctype == "CxpPoCxpStatusEnums"


# --- the built module --------------------------------------------------------------------

def test_values_types_and_order(registered):
    assert [n for n, _ in registered] == EXPECTED_NAMES
    assert [(n, type(v), v) for n, v in registered] == [(n, type(v), v) for n, v in EXPECTED]


def test_exception_and_cvar_between_constants(mod):
    keys = list(vars(mod))
    pos = keys.index
    assert pos("cvar") < pos("CORVANTIS_ERR_SUCCESS")
    assert pos("CORVANTIS_CCM_APPLICATION_MICROSCOPY") < pos("CorvantisException") \
        < pos("ExposureMode_Timed")


def test_counts_equal_registered_entries(registered):
    names = [n for n, _ in registered]
    values = dict(registered)
    for e in load.feature_enums() + load.tl_enums():
        first = names.index(e.entries[0][0])
        run = names[first:first + len(e.entries) + 1]
        assert run[-1] == e.count_name
        assert values[e.count_name] == len(run) - 1


@pytest.mark.parametrize("name, value", [
    ("CORVANTIS_ERR_SUCCESS", 0),
    ("CORVANTIS_ERR_TIMEOUT", -1011),
    ("CORVANTIS_ERR_IP_CONFLICT", -1023),
    ("CORVANTIS_ERR_GENICAM_LOGICAL", -2005),
    ("CORVANTIS_ERR_STEREO_SPECKLE_FILTER", -3105),
    ("CORVANTIS_ERR_CUSTOM_ID", -10000),
    ("CORVANTIS_LOG_LEVEL_WARN", 400),
    ("CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT", -1),
    ("CORVANTIS_IMAGE_FILE_FORMAT_FORCE_32BITS", 2147483647),
    ("CORVANTIS_TLPAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED", 1003),
    ("CORVANTIS_ACTION_COMMAND_STATUS_ERROR", 36863),
    ("CORVANTIS_INT_TYPE_UINT10p", 3),
    ("CORVANTIS_INT_TYPE_UINT10P", 4),
    ("CORVANTIS_INT_TYPE_UINT12P", 7),
    ("CORVANTIS_STATISTICS_CHANNEL_NUM_CHANNELS", 7),
    ("ExposureMode_Timed", 0),
    ("ExposureMode_TriggerWidth", 1),
    ("NUM_EXPOSUREMODE", 2),
    ("PixelFormat_Mono8", 0),
    ("UNKNOWN_PIXELFORMAT", 253),
    ("NUM_PIXELFORMAT", 254),
    ("NUM_PIXELFORMATINFOSELECTOR", 231),
    ("NUM_DEVICETAPGEOMETRY", 45),
    ("DeviceTapGeometry_Geometry_10X", 44),
    ("CxpPoCxpStatus_Tripped", 2),
    ("NUM_CXPPOCXPSTATUS", 3),
    ("Signed", 0),
    ("_UndefinedVisibility", 99),
    ("Yes", 1),
    ("No", 0),
    ("xvAll", -1),
    ("_UndefinedEXMLValidation", 0x8000000),
    ("_Undefined", -1),
    ("USE_TEMP_CACHE_FILE", 1),
    ("StreamBufferHandlingMode_NewestOnly", 2),
    ("GevCCP_EnumEntry_GevCCP_ControlAccess", 2),
    ("GevCCP_ControlAccess", 2),
    ("NUMGEVCCP", 3),
    ("TLType_Custom", 6),
    ("NUMTLTYPE", 7),
    ("INFERENCE_BOX_TYPE_ROTATED_RECTANGLE", 2),
    ("QORL_CORVANTIS_VERSION_MAJOR", 4),
    ("QORL_CORVANTIS_VERSION_MINOR", 2),
    ("QORL_CORVANTIS_VERSION_TYPE", 0),
    ("QORL_CORVANTIS_VERSION_BUILD", 46),
])
def test_pinned_values(mod, name, value):
    got = getattr(mod, name)
    assert type(got) is int and got == value
    assert dict(EXPECTED)[name] == value


LOCATION = "sdk/include/Corvantis/GenApi/GCUtilities.h"


@pytest.mark.parametrize("name, value", [
    ("PLATFORM_NAME", "Linux32_i86"),
    ("__LINE_STR__", "242"),
    ("__LOCATION__", LOCATION + "(243)"),
    ("__WARN__", LOCATION + "(247) : WARNING : "),
    ("__ERR__", LOCATION + "(248) : ERROR : "),
    ("__TODO__", LOCATION + "(249) : TBD : "),
])
def test_string_constants(mod, name, value):
    got = getattr(mod, name)
    assert type(got) is str and got == value


def test_yes_registered_before_no(registered):
    names = [n for n, _ in registered]
    assert names.index("Yes") + 1 == names.index("No")


# --- the other shared tables ---------------------------------------------------------------

def test_feature_and_record_tables():
    kinds = {}
    for name, ntype in load.features():
        kind = "enum" if ntype.startswith("IEnumerationT< ") else ntype
        kinds[kind] = kinds.get(kind, 0) + 1
    assert kinds == {"IFloat": 68, "IInteger": 375, "IBoolean": 60, "ICommand": 44,
                     "IString": 17, "IRegister": 3, "enum": 198}
    assert dict(load.features())["ExposureMode"] == "IEnumerationT< ExposureModeEnums >"
    records = load.tl_records()
    assert {k: len(v) for k, v in records.items()} == {
        "TransportLayerSystem": 27, "TransportLayerInterface": 54,
        "TransportLayerDevice": 46, "TransportLayerStream": 44}
    assert ("StreamBufferHandlingMode", "IEnumerationT< StreamBufferHandlingModeEnum >") \
        in records["TransportLayerStream"]


@pytest.mark.parametrize("cls, count", [
    ("Corvantis::GenApi::IEnumerationT< Corvantis::ExposureModeEnums >", 7),
    ("Corvantis::GenApi::IEnumerationT< Corvantis::TLTypeEnum >", 7),
    ("Corvantis::GenApi::BooleanNode", 8),
    ("Corvantis::GenApi::FloatRegNode", 11),
    ("Corvantis::InterfaceEventHandler", 4),
    ("Corvantis::SystemEventHandler", 4),
    ("Corvantis::Camera", 2),
    ("Corvantis::GenApi::CFloatPtr", 1),
])
def test_ancestor_counts(cls, count):
    assert sum(1 for c, _, _ in load.ancestor_casts() if c == cls) == count


def test_cast_totals():
    casts = load.ancestor_casts()
    assert len(casts) == 1730
    assert len({c for c, _, _ in casts}) == 280
