"""Value conversions in both directions and the argument-count messages, through the
record getters and setters (one per native type)."""

import math

import pytest

m = pytest.importorskip("_PyCorv")


class SubInt(int):
    pass


class SubFloat(float):
    def __float__(self):
        raise AssertionError("a float subclass is taken as it is")


# (record, field, native type)
FIELDS = {
    "uint": ("MJPGOption", "quality"),
    "float": ("MJPGOption", "frameRate"),
    "bool": ("PNGOption", "interlaced"),
    "uint16": ("Version_t", "Major"),
    "int16": ("InferenceBoxRect", "topLeftXCoord"),
    "uchar": ("Stereo3DPoint", "r"),
    "uint64": ("DeviceEventInferenceData", "frameID"),
    "enum": ("TIFFOption", "compression"),
}

# (kind, value, expected read-back or exception type)
CASES = [
    ("uint", 0, 0),
    ("uint", 4294967295, 4294967295),
    ("uint", SubInt(7), 7),
    ("uint", True, 1),
    ("uint", -1, OverflowError),
    ("uint", 2**32, OverflowError),
    ("uint", 1.0, TypeError),
    ("uint", "1", TypeError),
    ("uint", None, TypeError),
    ("float", 3, 3.0),
    ("float", 3.4028234663852886e38, 3.4028234663852886e38),
    ("float", float("inf"), float("inf")),
    ("float", -float("inf"), -float("inf")),
    ("float", float("nan"), "nan"),
    ("float", SubFloat(2.5), 2.5),
    ("float", 1e39, OverflowError),
    ("float", -1e39, OverflowError),
    ("float", 10**400, TypeError),
    ("float", "1.0", TypeError),
    ("bool", True, True),
    ("bool", False, False),
    ("bool", 1, TypeError),
    ("bool", 0, TypeError),
    ("bool", None, TypeError),
    ("uint16", 65535, 65535),
    ("uint16", 65536, OverflowError),
    ("uint16", -1, OverflowError),
    ("int16", -32768, -32768),
    ("int16", 32767, 32767),
    ("int16", 32768, OverflowError),
    ("int16", -32769, OverflowError),
    ("uchar", 255, 255),
    ("uchar", 256, OverflowError),
    ("uint64", 2**64 - 1, 2**64 - 1),
    ("uint64", 2**64, OverflowError),
    ("uint64", -1, OverflowError),
    ("enum", -2**31, -2**31),  # not checked against the members; read back signed
    ("enum", True, 1),
    ("enum", 2**31, OverflowError),
    ("enum", 1.0, TypeError),
]


@pytest.fixture
def record():
    made = []

    def make(kind):
        name, field = FIELDS[kind]
        obj = getattr(m, "new_" + name)()
        made.append((name, obj))
        return obj, getattr(m, "%s_%s_set" % (name, field)), getattr(m, "%s_%s_get" % (name, field))

    yield make
    for name, obj in made:
        getattr(m, "delete_" + name)(obj)


@pytest.mark.parametrize("kind, value, expected", CASES)
def test_setter_conversion(record, kind, value, expected):
    obj, setter, getter = record(kind)
    before = getter(obj)
    if isinstance(expected, type):
        with pytest.raises(expected, match="^in method '%s', argument 2 of type '" % setter.__name__):
            setter(obj, value)
        assert getter(obj) == before or before != before
        return
    assert setter(obj, value) is None
    got = getter(obj)
    if expected == "nan":
        assert math.isnan(got)
    else:
        assert got == expected and type(got) is type(expected)


def test_conversion_failure_leaves_no_pending_error(record):
    obj, setter, getter = record("uint")
    with pytest.raises(OverflowError) as info:
        setter(obj, 2**70)
    assert str(info.value) == "in method 'MJPGOption_quality_set', argument 2 of type 'unsigned int'"
    assert info.value.__context__ is None
    assert setter(obj, 5) is None and getter(obj) == 5


@pytest.mark.parametrize("call, message", [
    (lambda o: m.MJPGOption_frameRate_set(o), "MJPGOption_frameRate_set expected 2 arguments, got 1"),
    (lambda o: m.MJPGOption_frameRate_set(o, 1.0, 2.0), "MJPGOption_frameRate_set expected 2 arguments, got 3"),
    (lambda o: m.MJPGOption_frameRate_set(), "MJPGOption_frameRate_set expected 2 arguments, got 0"),
])
def test_argument_count_texts(record, call, message):
    obj, _, _ = record("float")
    with pytest.raises(TypeError) as info:
        call(obj)
    assert str(info.value) == message


def test_one_object_function_reports_the_interpreters_count_error(record):
    obj, _, getter = record("uint")
    with pytest.raises(TypeError, match="exactly one argument"):
        getter(obj, obj, obj)


def test_unsigned_results_stay_positive(record):
    obj, setter, getter = record("uint")
    setter(obj, 2**32 - 1)
    assert getter(obj) == 2**32 - 1


# ------------------------------------------------------------------ texts (GenICam string class)

@pytest.fixture
def gc():
    if not hasattr(m, "new_gcstring"):
        pytest.skip("gcstring functions not built")
    made = []

    def make(*args):
        s = m.new_gcstring(*args)
        made.append(s)
        return s

    yield make
    for s in made:
        m.delete_gcstring(s)


@pytest.mark.parametrize("args, text, length", [
    (("ü",), "ü", 2),                 # a char const * gets the two UTF-8 bytes
    (("ü", 1), "\udcc3", 1),          # a lone byte comes back as a surrogate
    (("a\xffb", 2), "a\udcc3", 2),
    ((3, "x"), "xxx", 3),             # char from a one-character str
    ((2, 65), "AA", 2),               # or from a small int
    ((),  "", 0),
])
def test_text_in_and_out(gc, args, text, length):
    s = gc(*args)
    assert m.gcstring_c_str(s) == text
    assert m.gcstring_length(s) == length


@pytest.mark.parametrize("args", [(b"abc",), (3, "xy"), (3, 200), (3, b"x"), (object(),)])
def test_text_and_char_refusals(gc, args):
    with pytest.raises(TypeError, match="^Wrong number or type of arguments for overloaded function 'new_gcstring'"):
        gc(*args)
