"""Node state helpers: access-mode tests on modes, nodes and node pointers, visibility,
caching, Combine, interface names, and the GenICam utilities."""
import os

import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import load_map  # noqa: E402

NI, NA, WO, RO, RW = PyCorv.NI, PyCorv.NA, PyCorv.WO, PyCorv.RO, PyCorv.RW


@pytest.fixture
def nm():
    return load_map()


# mode: (IsImplemented, IsAvailable, IsReadable, IsWritable)
@pytest.mark.parametrize("mode, expect", [
    (NI, (False, False, False, False)),
    (NA, (True, False, False, False)),
    (WO, (True, True, False, True)),
    (RO, (True, True, True, False)),
    (RW, (True, True, True, True)),
    (PyCorv._UndefinedAccesMode, (True, True, False, False)),
    (PyCorv._CycleDetectAccesMode, (True, True, False, False)),
    (-3, (True, True, False, False)),
])
def test_access_mode_rules(mode, expect):
    got = tuple(getattr(m, f)(mode) for f in ("IsImplemented", "IsAvailable", "IsReadable", "IsWritable"))
    assert got == expect


@pytest.mark.parametrize("func", ["IsImplemented", "IsAvailable", "IsReadable", "IsWritable"])
def test_access_tests_on_nodes_and_pointers(nm, func):
    width, hidden = nm.GetNode("Width"), nm.GetNode("Hidden")
    f = getattr(m, func)
    assert f(width) is True
    assert f(PyCorv.CIntegerPtr(width)) is True
    assert f(PyCorv.CNodePtr(width)) is True
    assert f(PyCorv.CFloatPtr(nm.GetNode("Gain"))) is True
    assert f(hidden) is (func == "IsImplemented")
    assert f(None) is False
    assert f(PyCorv.CIntegerPtr()) is False                 # empty pointer: no error
    assert f(PyCorv.CIntegerPtr(nm.GetNode("Mode"))) is False


def test_access_test_overload_message():
    with pytest.raises(TypeError) as info:
        m.IsReadable("RW")
    text = str(info.value)
    assert text.startswith("Wrong number or type of arguments for overloaded function 'IsReadable'.\n"
                           "  Possible C/C++ prototypes are:\n"
                           "    Corvantis::GenApi::IsReadable(Corvantis::GenApi::EAccessMode)\n"
                           "    Corvantis::GenApi::IsReadable(Corvantis::GenApi::IBase const *)\n"
                           "    Corvantis::GenApi::IsReadable(Corvantis::GenApi::IBase const &)\n"
                           "    Corvantis::GenApi::IsReadable< IBase,IBase >(Corvantis::GenApi::CPointer< "
                           "Corvantis::GenApi::IBase,Corvantis::GenApi::IBase > const &)\n")
    assert text.count("\n    ") == 16
    assert text.endswith("IsReadable< IFloat,IBase >(Corvantis::GenApi::CPointer< Corvantis::GenApi::IFloat,"
                         "Corvantis::GenApi::IBase > const &)\n")


@pytest.mark.parametrize("a, b, expect", [
    (RO, WO, NA), (RW, RO, RO), (RW, RW, RW), (PyCorv.Guru, PyCorv.Expert, NA),
    (NI, RW, NI), (WO, RW, WO), (5, 6, RW),
])
def test_combine_is_the_access_mode_rule(a, b, expect):
    assert m.Combine(a, b) == expect


def test_visibility_and_caching():
    assert m.IsVisible(PyCorv.Guru, PyCorv.Expert) is False
    assert m.IsVisible(PyCorv.Beginner, PyCorv.Beginner) is True
    assert m.IsCacheable(PyCorv.NoCache) is False and m.IsCacheable(PyCorv.WriteAround) is True
    with pytest.raises(OverflowError, match=r"^in method 'IsVisible', argument 1 of type "
                                            r"'Corvantis::GenApi::EVisibility'$"):
        m.IsVisible(2**40, 0)


def test_interface_names(nm):
    assert m.GetInterfaceName(nm.GetNode("Width")) == "IInteger"
    assert m.GetInterfaceName(nm.GetNode("Root")) == "ICategory"
    assert m.GetInterfaceName(nm.GetNode("EnumEntry_Mode_Timed")) == "IEnumEntry"
    with pytest.raises(PyCorv.CorvantisException, match="NULL pointer dereferenced"):
        m.GetInterfaceName(None)
    assert PyCorv.CorvantisException.errorcode == -2005


# ---------------------------------------------------------------- GenICam utilities
def test_environment_and_urls(monkeypatch):
    monkeypatch.setenv("PYCORV_BINDING_TEST", "hello world")
    assert m.DoesEnvironmentVariableExist("PYCORV_BINDING_TEST") is True
    assert m.GetValueOfEnvironmentVariable("PYCORV_BINDING_TEST") == "hello world"
    content = PyCorv.gcstring()
    assert m.GetValueOfEnvironmentVariable(b"PYCORV_BINDING_TEST", content) is True
    assert content.c_str() == "hello world"
    assert m.GetValueOfEnvironmentVariable("PYCORV_NO_SUCH_VARIABLE", content) is False
    buf = PyCorv.gcstring("$(PYCORV_BINDING_TEST)/x")
    m.ReplaceEnvironmentVariables(buf, True)
    assert buf.c_str() == "hello%20world/x"
    assert m.UrlDecode(m.UrlEncode("a b/c?")) == "a b/c?"
    with pytest.raises(ValueError, match=r"^Input not of type str\.$"):
        m.UrlEncode(3)


def test_tokenize_and_files(tmp_path):
    assert m.Tokenize("a b  c") == ["a", "b", "c"]
    assert m.Tokenize("a,b;c", ",;") == ["a", "b", "c"]
    (tmp_path / "one.xml").write_text("x")
    (tmp_path / "sub").mkdir()
    files = m.GetFiles(str(tmp_path / "*.xml"))
    assert [os.path.basename(f) for f in files] == ["one.xml"]
    assert [os.path.basename(f) for f in m.GetFiles(str(tmp_path / "*"), True)] == ["sub"]


def test_folders_and_bad_alloc(tmp_path):
    m.SetGenICamCacheFolder(str(tmp_path))
    assert m.GetGenICamCacheFolder() == str(tmp_path)
    with pytest.raises(PyCorv.CorvantisException):
        m.ThrowBadAlloc()
    assert isinstance(m.GetModulePathFromFunction(None), str)
