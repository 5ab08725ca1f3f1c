"""Node interfaces over a node map loaded from XML: every value interface through the
flat functions and the proxies, defaults and overloads, selectors, caching and
invalidation, access modes, operators and node callbacks."""
import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import load_map, typed  # noqa: E402


@pytest.fixture
def nm():
    return load_map()


@pytest.fixture
def node(nm):
    """A node by name, viewed through its principal interface."""
    return lambda name: typed(nm, name)


def overload_error(name):
    return pytest.raises(TypeError, match=rf"^Wrong number or type of arguments for overloaded function '{name}'\.")


# ---------------------------------------------------------------- INode
def test_node_descriptions(node):
    w = node("Width")
    assert isinstance(w, PyCorv.INode) and not w.thisown
    assert m.INode_GetName(w) == "Width" and m.INode_GetName(w, True).endswith("Width")
    assert m.INode_GetToolTip(w) == "Image width"
    assert m.INode_GetDescription(w) == "Width of the image in pixels"
    assert m.INode_GetDisplayName(w) == "Image Width"
    assert m.INode_GetVisibility(w) == PyCorv.Beginner
    assert m.INode_GetVisibility(node("Gain")) == PyCorv.Expert
    assert m.INode_GetNameSpace(node("Root")) == PyCorv.Standard
    assert m.INode_GetPrincipalInterfaceType(w) == PyCorv.intfIInteger
    assert m.INode_GetPrincipalInterfaceType(node("Mode")) == PyCorv.intfIEnumeration
    assert m.INode_IsStreamable(w) is True and m.INode_IsFeature(w) is True
    assert m.INode_IsDeprecated(w) is False
    assert m.INode_GetAlias(w) is None
    assert "Name" in m.INode_GetPropertyNames(w)
    value, attribute = PyCorv.gcstring(), PyCorv.gcstring()
    assert m.INode_GetProperty(w, "Unit", value, attribute) is True
    assert value.c_str() == "px"


def test_children_parents_and_node_map(nm, node):
    root = node("Root")
    children = PyCorv.node_vector()
    m.INode_GetChildren(root, children)
    names = [m.INode_GetName(children.at(i)) for i in range(children.size())]
    assert names[:3] == ["Width", "Gain", "Enabled"]
    parents = PyCorv.node_vector()
    m.INode_GetParents(node("Width"), parents)
    assert "Root" in [m.INode_GetName(parents.at(i)) for i in range(parents.size())]
    feats = m.ICategory_GetFeatures(root)
    assert isinstance(feats, list) and all(isinstance(f, PyCorv.IValue) for f in feats)
    assert [m.INode_GetName(f) for f in feats][:2] == ["Width", "Gain"]
    owner = m.INode_GetNodeMap(root)
    assert isinstance(owner, PyCorv.INodeMap)
    assert m.INodeMap_GetDeviceName(owner) == "Device"


@pytest.mark.parametrize("func, arg", [("INode___eq__", 0), ("INode___ne__", 0)])
def test_node_null_comparisons(node, func, arg):
    assert getattr(m, func)(node("Width"), arg) is (func == "INode___ne__")


@pytest.mark.parametrize("other", ["Width", None, 2**40])
def test_node_comparison_failure_is_notimplemented(node, other):
    assert m.INode___eq__(node("Width"), other) is NotImplemented
    assert m.INode___ne__(node("Width"), other) is NotImplemented


# ---------------------------------------------------------------- value interfaces
def test_integer(node):
    w = node("Width")
    assert m.IInteger_GetValue(w) == 640 and m.IInteger___call__(w) == 640 and m.IInteger___ref__(w) == 640
    assert (m.IInteger_GetMin(w), m.IInteger_GetMax(w), m.IInteger_GetInc(w)) == (16, 4096, 16)
    assert m.IInteger_GetIncMode(w) == PyCorv.fixedIncrement
    assert m.IInteger_GetRepresentation(w) == PyCorv.Linear and m.IInteger_GetUnit(w) == "px"
    m.IInteger_SetValue(w, 800)
    m.IInteger_SetValue(w, 1024, True)
    assert m.IInteger_GetValue(w, True, True) == 1024
    assert m.IValue_ToString(w) == "1024"
    m.IValue_FromString(w, "320")
    assert m.IInteger_GetValue(w) == 320
    m.IInteger_ImposeMax(w, 2048)
    assert m.IInteger_GetMax(w) == 2048
    with pytest.raises(PyCorv.CorvantisException):
        m.IInteger_SetValue(w, 17)           # off the increment
    assert PyCorv.CorvantisException.errorcode < 0


def test_float_and_proxy_methods(node):
    g = node("Gain")
    assert m.IFloat_GetValue(g) == pytest.approx(1.5)
    m.IFloat_SetValue(g, 3)                  # an int is a double
    assert g.GetValue() == pytest.approx(3.0)    # the proxy calls the same function
    assert (m.IFloat_GetMin(g), m.IFloat_GetMax(g)) == (0.0, 24.0)
    assert m.IFloat_GetDisplayNotation(g) == PyCorv.fnFixed and m.IFloat_GetDisplayPrecision(g) == 2
    assert m.IFloat_HasInc(g) is False and m.IFloat_GetUnit(g) == "dB"
    assert isinstance(m.IFloat_GetListOfValidValues(g), PyCorv.double_autovector_t)


def test_boolean_command_string(node):
    b = node("Enabled")
    assert m.IBoolean_GetValue(b) is False
    m.IBoolean_SetValue(b, True)
    assert m.IBoolean___call__(b) is True
    assert m.IInteger_GetValue(node("EnabledValue")) == 1
    c = node("Reset")
    m.ICommand_Execute(c)
    assert m.ICommand_IsDone(c) in (True, False)
    m.ICommand___call__(c)
    s = node("Label")
    assert m.IString_GetValue(s) == "camera-1" == m.IString___call__(s) == m.IString___ref__(s)
    m.IString_SetValue(s, "cam")
    assert m.IString_GetValue(s) == "cam"
    assert m.IString_GetMaxLength(s) >= 3


def test_enumeration(node):
    e = node("Mode")
    assert m.IEnumeration_GetIntValue(e) == 10 and m.IEnumeration___ref__(e) == "Timed"
    entries = m.IEnumeration_GetEntries(e)
    assert all(type(x) is PyCorv.INode for x in entries)          # no narrowing
    assert [m.INode_GetName(x) for x in entries] == ["EnumEntry_Mode_Timed", "EnumEntry_Mode_TriggerWidth"]
    entry = m.IEnumeration_GetEntryByName(e, "TriggerWidth")
    assert isinstance(entry, PyCorv.IEnumEntry)
    assert m.IEnumEntry_GetValue(entry) == 20 and m.IEnumEntry_GetSymbolic(entry) == "TriggerWidth"
    assert m.IEnumEntry_GetNumericValue(entry) == 20.0 and m.IEnumEntry_IsSelfClearing(entry) is False
    assert m.IEnumeration_GetEntryByName(e, "Nope") is None
    assert m.IEnumeration_GetEntry(e, 99) is None
    m.IEnumeration_SetIntValue(e, 20)
    assert m.IEnumEntry_GetSymbolic(m.IEnumeration_GetCurrentEntry(e)) == "TriggerWidth"
    m.IValue_FromString(e, "Timed")
    assert m.IEnumeration_GetIntValue(e, False, True) == 10


# ---------------------------------------------------------------- defaults and overloads
def test_bool_arguments_take_only_bools(node):
    with overload_error("IBoolean_SetValue"):
        m.IBoolean_SetValue(node("Enabled"), 1)
    with overload_error("IInteger_SetValue"):
        m.IInteger_SetValue(node("Width"), 64, 1)
    with overload_error("IInteger_GetValue"):
        m.IInteger_GetValue(node("Width"), 0)


def test_overload_message_lists_the_prototypes(node):
    with pytest.raises(TypeError) as info:
        m.IValue_ToString(node("Width"), True, True, True)
    assert str(info.value) == (
        "IValue_ToString expected at most 3 arguments, got 4\nAdditional information:\n"
        "Wrong number or type of arguments for overloaded function 'IValue_ToString'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::GenApi::IValue::ToString(bool,bool)\n"
        "    Corvantis::GenApi::IValue::ToString(bool)\n"
        "    Corvantis::GenApi::IValue::ToString()\n")


def test_docstring_layout():
    assert m.IInteger_SetValue.__doc__ == (
        "\nIInteger_SetValue(self, Value, Verify=True)\n\nParameters\n----------\nValue: int64_t\nVerify: bool\n\n")


@pytest.mark.parametrize("func, args, exc, text", [
    ("INode_GetToolTip", (PyCorv.gcstring,), TypeError,
     "in method 'INode_GetToolTip', argument 1 of type 'Corvantis::GenApi::INode const *'"),
    ("INode_GetToolTip", (None,), ValueError,
     "invalid null reference in method 'INode_GetToolTip', argument 1 of type 'Corvantis::GenApi::INode const *'"),
    ("IInteger_ImposeMin", ("Width", 2**63), OverflowError,
     "in method 'IInteger_ImposeMin', argument 2 of type 'int64_t'"),
    ("IInteger_GetMin", ("Gain",), TypeError,
     "in method 'IInteger_GetMin', argument 1 of type 'Corvantis::GenApi::IInteger *'"),
])
def test_argument_errors(node, func, args, exc, text):
    args = tuple(node(a) if isinstance(a, str) else a("x") if a is PyCorv.gcstring else a for a in args)
    with pytest.raises(exc, match="^" + text.replace("(", r"\(").replace(")", r"\)").replace("*", r"\*") + "$"):
        getattr(m, func)(*args)


def test_ref_operator_swallows_sdk_failure_call_raises(node):
    hidden = node("Hidden")                # not available: reading fails in the SDK
    assert m.IInteger___ref__(hidden) is NotImplemented
    with pytest.raises(PyCorv.CorvantisException):
        m.IInteger___call__(hidden)


# ---------------------------------------------------------------- state: access, selectors, caching
def test_access_modes_follow_availability(node):
    assert m.IBase_GetAccessMode(node("Width")) == PyCorv.RW
    assert m.IBase_GetAccessMode(node("Hidden")) == PyCorv.NA
    m.IInteger_SetValue(node("HiddenAvailable"), 1)
    assert m.IBase_GetAccessMode(node("Hidden")) == PyCorv.RW
    m.INode_ImposeAccessMode(node("Width"), PyCorv.RO)
    assert m.IBase_GetAccessMode(node("Width")) == PyCorv.RO


def test_selector(node):
    sel, selected = node("Selector"), node("Selected")
    assert m.ISelector_IsSelector(sel) is True and m.ISelector_IsSelector(selected) is False
    feats = PyCorv.value_vector()
    m.ISelector_GetSelectedFeatures(sel, feats)
    assert [m.INode_GetName(feats.at(i)) for i in range(feats.size())] == ["Selected"]
    assert m.IInteger_GetValue(selected) == 100
    m.IEnumeration_SetIntValue(sel, 1)
    assert m.IInteger_GetValue(selected) == 200


def test_caching_and_invalidation(node):
    raw, cached, stale = node("Raw"), node("Cached"), node("Stale")
    assert m.IInteger_GetValue(cached) == 0 and m.IInteger_GetValue(stale) == 0
    assert m.INode_IsCachable(stale) is True and m.INode_GetCachingMode(stale) == PyCorv.WriteThrough
    m.IRegister_Set(raw, [1, 2, 3, 4, 0, 0, 0, 0])
    assert m.IInteger_GetValue(cached) == 0x04030201      # invalidated by Raw
    assert m.IInteger_GetValue(stale) == 0                # still the cached value
    assert m.IInteger_GetValue(stale, False, True) == 0x04030201
    m.IRegister_Set(raw, [9, 0, 0, 0, 0, 0, 0, 0])
    assert m.IValue_IsValueCacheValid(stale) is True
    m.INode_InvalidateNode(stale)
    assert m.IInteger_GetValue(stale) == 9


# ---------------------------------------------------------------- callbacks
def test_register_callback_needs_a_native_callback(node):
    # None is an empty callback pointer; the SDK refuses it
    with pytest.raises(PyCorv.CorvantisException):
        m.INode_RegisterCallback(node("Width"), None)
    assert m.INode_DeregisterCallback(node("Width"), 12345) is False


def test_node_callback_fires_on_change(node):
    if not hasattr(PyCorv, "NodeCallback") or not hasattr(m, "RegisterNodeCallback"):
        pytest.skip("node callbacks not built")
    seen = []

    class Recorder(PyCorv.NodeCallback):
        def CallbackFunction(self, n):
            seen.append(m.INode_GetName(n))

    cb = Recorder()
    m.RegisterNodeCallback(node("Width"), cb)
    m.IInteger_SetValue(node("Width"), 64)
    m.DeregisterNodeCallback(cb)
    m.IInteger_SetValue(node("Width"), 128)
    assert seen and set(seen) == {"Width"}


# ---------------------------------------------------------------- proxies
@pytest.mark.parametrize("name, cls, read, value", [
    ("Width", "IInteger", lambda n: n.GetValue(), 640),
    ("Gain", "IFloat", lambda n: n(), 1.5),
    ("Enabled", "IBoolean", lambda n: n.GetValue(True, True), False),
    ("Label", "IString", lambda n: n.GetValue(), "camera-1"),
    ("Mode", "IEnumeration", lambda n: n.GetCurrentEntry().GetSymbolic(), "Timed"),
    ("Root", "ICategory", lambda n: n.GetFeatures()[0].GetName(), "Width"),
    ("Reset", "ICommand", lambda n: n.GetVisibility(), PyCorv.Guru),
    ("Raw", "IRegister", lambda n: bytes(n.Get(2)), b"\0\0"),
    ("EnumEntry_Mode_Timed", "IEnumEntry", lambda n: n.GetValue(), 10),
])
def test_proxy_methods_are_the_flat_functions(node, name, cls, read, value):
    n = node(name)
    assert type(n) is getattr(PyCorv, cls)
    assert read(n) == value
    assert n.GetName() == name and n.GetNode().GetName() == name
    if m.IsReadable(n):
        assert isinstance(n.ToString(), str)
