"""Register reads (bytearray of exactly the asked size, or the caller's buffer) and
writes (numpy arrays and sequences converted to unsigned bytes), on the interface, the
node pointer and through dispatch errors."""
import pytest

m = pytest.importorskip("_PyCorv")
np = pytest.importorskip("numpy")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import load_map, typed  # noqa: E402


@pytest.fixture
def nm():
    return load_map()


@pytest.fixture(params=["IRegister", "CRegisterPtr"])
def reg(request, nm):
    """(prefix, receiver) for the interface and the pointer form of the Raw register."""
    raw = typed(nm, "Raw")
    return request.param, raw if request.param == "IRegister" else PyCorv.CRegisterPtr(raw)


def call(reg, op, *args):
    prefix, self = reg
    return getattr(m, f"{prefix}_{op}")(self, *args)


@pytest.mark.parametrize("data, expect", [
    ([1, 2, 3], b"\x01\x02\x03"),
    ((255, 0), b"\xff\x00"),
    (np.array([7, 8, 9, 10], dtype=np.uint8), b"\x07\x08\x09\x0a"),
    (np.array([1.0, 2.0]), b"\x01\x02"),                       # converted element type
    (np.arange(16, dtype=np.uint8)[::2], bytes(range(0, 16, 2))[:8]),   # not contiguous
    ([], b""),
])
def test_set_get_round_trip(reg, data, expect):
    call(reg, "Set", data)
    assert call(reg, "Get", len(expect)) == bytearray(expect)


def test_get_sizes_and_defaults(reg):
    call(reg, "Set", [5, 6, 7, 8, 9, 10, 11, 12], True)
    got = call(reg, "Get", 4)
    assert type(got) is bytearray and got == bytearray(b"\x05\x06\x07\x08")
    assert call(reg, "Get", 0) == bytearray()
    assert call(reg, "Get", 8, True, True) == bytearray(range(5, 13))
    assert call(reg, "GetLength") == 8 and call(reg, "GetAddress") == 0x1000


@pytest.mark.parametrize("args, exc, text", [
    ((-1,), ValueError, "size_read must not be negative"),
    ((None, 4), ValueError, "a null pBuffer needs a Length of 0"),
    (("4",), TypeError, "Wrong number or type of arguments for overloaded function"),
    ((4, 1), TypeError, "Wrong number or type of arguments for overloaded function"),
    ((4, True, True, True), TypeError, "Wrong number or type of arguments for overloaded function"),
])
def test_get_refusals(reg, args, exc, text):
    with pytest.raises(exc, match=text):
        call(reg, "Get", *args)


@pytest.mark.parametrize("size", [9, 1 << 33])
def test_get_beyond_register_length_is_an_sdk_error(reg, size):
    with pytest.raises(PyCorv.CorvantisException):
        call(reg, "Get", size)


def test_get_of_an_unallocatable_size_is_a_python_error(reg):
    with pytest.raises((MemoryError, PyCorv.CorvantisException)):
        call(reg, "Get", 1 << 62)


def test_get_overload_message_lists_both_forms(reg):
    prefix, _ = reg
    with pytest.raises(TypeError) as info:
        call(reg, "Get", "x")
    q = "Corvantis::GenApi::IRegister" if prefix == "IRegister" else "Corvantis::GenApi::CPointer< IRegister,IBase >"
    assert str(info.value) == (
        f"Wrong number or type of arguments for overloaded function '{prefix}_Get'.\n"
        "  Possible C/C++ prototypes are:\n"
        f"    {q}::Get(uint8_t *,int64_t,bool,bool)\n    {q}::Get(uint8_t *,int64_t,bool)\n"
        f"    {q}::Get(uint8_t *,int64_t)\n    {q}::Get(int64_t)\n    {q}::Get(int64_t,bool)\n"
        f"    {q}::Get(int64_t,bool,bool)\n")


def test_pointer_form_with_null_and_zero_length(reg):
    assert call(reg, "Get", None, 0) is None


@pytest.mark.parametrize("data, exc, text", [
    (np.zeros((2, 2), dtype=np.uint8), TypeError, r"^Array must have 1 dimensions\.  Given array has 2 dimensions$"),
    (5, TypeError, "Wrong number or type of arguments for overloaded function"),
    (None, TypeError, "Wrong number or type of arguments for overloaded function"),
    ([1, "x"], ValueError, "invalid literal"),
    ([300], OverflowError, "out of bounds"),
])
def test_set_refusals(reg, data, exc, text):
    with pytest.raises(exc, match=text):
        call(reg, "Set", data)


def test_set_verify_must_be_bool(reg):
    prefix, _ = reg
    with pytest.raises(TypeError, match=rf"^in method '{prefix}_Set', argument 4 of type 'bool'$"):
        call(reg, "Set", [1], 1)


def test_set_overload_message(reg):
    prefix, _ = reg
    with pytest.raises(TypeError) as info:
        call(reg, "Set", 5)
    assert str(info.value).endswith("::Set(uint8_t const *,int64_t,bool)\n"
                                    f"    {'Corvantis::GenApi::IRegister' if prefix == 'IRegister' else 'Corvantis::GenApi::CPointer< IRegister,IBase >'}"
                                    "::Set(uint8_t const *,int64_t)\n")


def test_set_releases_its_temporary_array(reg):
    import sys
    data = [1, 2, 3, 4]
    arr = np.array(data, dtype=np.uint8)
    before = sys.getrefcount(arr)
    for _ in range(100):
        call(reg, "Set", arr)
    assert sys.getrefcount(arr) == before


def test_empty_register_pointer_raises(nm):
    p = PyCorv.CRegisterPtr(m.INodeMap_GetNode(nm, "Width"))
    for op, args in (("Get", (4,)), ("Set", ([1],))):
        with pytest.raises(PyCorv.CorvantisException):
            getattr(m, f"CRegisterPtr_{op}")(p, *args)
        assert PyCorv.CorvantisException.errorcode == -2005


def test_docstrings_state_what_the_caller_vouches_for():
    assert "vouches" in m.IRegister_Get.__doc__ and "bytearray" in m.IRegister_Get.__doc__
    assert "numpy array" in m.IRegister_Set.__doc__
