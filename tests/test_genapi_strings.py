"""GenICam strings and lists: the gcstring class and its operators, the text argument
rule of node functions, list results, and the index rules of the value lists."""
import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import load_map, typed  # noqa: E402


@pytest.fixture
def nodemap():
    return load_map()


# ---------------------------------------------------------------- gcstring
def test_gcstring_operations():
    s = PyCorv.gcstring("abcabc")
    assert s.size() == s.length() == 6 and not s.empty()
    assert s.find("c") == 2 and s.find("c", 3) == 5
    assert s.find(PyCorv.gcstring("ca")) == 2
    assert s.find("bcx", 0, 2) == 1                 # only the first two bytes of the text
    assert s.find_first_of(PyCorv.gcstring("xc")) == 2
    assert s.find_first_not_of(PyCorv.gcstring("ab")) == 2
    sub = s.substr(1, 3)
    assert isinstance(sub, PyCorv.gcstring) and sub.c_str() == "bca"
    assert s.substr().c_str() == "abcabc"           # count defaults to npos
    assert m.gcstring__npos() == m.cvar.gcstring_npos
    r = s.append(2, "!")
    assert r.c_str() == "abcabc!!" and s.c_str() == "abcabc!!"  # refers to self
    s.assign("xy")
    s.resize(3)
    assert s.length() == 3
    other = PyCorv.gcstring("other")
    s.swap(other)
    assert s.c_str() == "other" and other.length() == 3
    assert PyCorv.gcstring("").c_str() == ""
    assert m.gcstring___repr__(PyCorv.gcstring("shown")) == "shown"


def test_gcstring_substr_out_of_range_raises():
    with pytest.raises(PyCorv.CorvantisException):
        PyCorv.gcstring("abc").substr(4)


def test_gcstring_comparisons():
    a, b = PyCorv.gcstring("a"), PyCorv.gcstring("b")
    assert m.gcstring___eq__(a, "a") is True
    assert m.gcstring___ne__(a, b) is True
    assert m.gcstring___lt__(a, b) is True and m.gcstring___gt__(a, b) is False
    assert a.compare(b) < 0


@pytest.mark.parametrize("func, other", [
    (f, o) for f in ("gcstring___eq__", "gcstring___ne__", "gcstring___lt__", "gcstring___gt__")
    for o in (5, 2.5, None, object())])
def test_gcstring_comparison_operators_return_notimplemented(func, other):
    assert getattr(m, func)(PyCorv.gcstring("a"), other) is NotImplemented


@pytest.mark.parametrize("call", [
    lambda s: s.append(None), lambda s: s.assign(None), lambda s: s.find(None), lambda s: s.compare(None),
    lambda s: s.find_first_of(None, 0), lambda s: m.new_gcstring(None),
])
def test_gcstring_none_is_a_null_reference(call):
    with pytest.raises(ValueError, match=r"^invalid null reference in method '(new_)?gcstring.*"
                                         r"of type 'Corvantis::GenICam::gcstring const &'$"):
        call(PyCorv.gcstring("a"))


def test_gcstring_bounded_copy_never_reads_past_the_text():
    # the count is a bound, not a promise: the copy stops at the text's end
    assert m.gcstring_c_str(m.new_gcstring("abc", 2)) == "ab"
    assert m.gcstring_length(m.new_gcstring("abc", 1000)) == 3


# ---------------------------------------------------------------- text arguments of node functions
@pytest.mark.parametrize("name", ["Width", b"Width"])
def test_node_name_as_str_or_bytes(nodemap, name):
    node = m.INodeMap_GetNode(nodemap, name)
    assert m.INode_GetName(node) == "Width"


@pytest.mark.parametrize("call", [
    lambda nm: m.INodeMap_GetNode(nm, 5),
    lambda nm: m.NodeMap_GetNode(nm, None),
    lambda nm: m.IValue_FromString(typed(nm, "Width"), 5),        # overloaded: still the text rule
    lambda nm: m.IValue_FromString(typed(nm, "Width"), 5, True),
    lambda nm: m.IString_SetValue(typed(nm, "Label"), ["x"]),
    lambda nm: m.NodeMap_LoadXMLFromString(nm, bytearray(b"<x/>")),
])
def test_text_argument_not_str(nodemap, call):
    with pytest.raises(ValueError, match=r"^Input not of type str\.$"):
        call(nodemap)


def test_bytes_text_passed_byte_for_byte(nodemap):
    label = typed(nodemap, "Label")
    m.IValue_FromString(label, "grün".encode("utf-8"))
    assert m.IString_GetValue(label) == "grün"


def test_unencodable_str_raises_the_encoder_error(nodemap):
    with pytest.raises(UnicodeEncodeError):
        m.INodeMap_GetNode(nodemap, "\udcff")


def test_text_results_are_strict_utf8(nodemap):
    label = typed(nodemap, "Label")
    m.IString_SetValue(label, b"\xff\xfe")
    with pytest.raises(UnicodeDecodeError):
        m.IString_GetValue(label)


# ---------------------------------------------------------------- value lists
def test_int64_autovector_iteration_ends_with_indexerror(nodemap):
    width = typed(nodemap, "Width")
    values = m.IInteger_GetListOfValidValues(width)
    assert isinstance(values, PyCorv.int64_autovector_t) and values.thisown
    n = m.int64_autovector_t_size(values)
    assert m.int64_autovector_t___len__(values) == n == len(values)
    assert list(values) == [m.int64_autovector_t___getitem__(values, i) for i in range(n)]
    with pytest.raises(IndexError, match=r"^Index out of bounds$"):
        m.int64_autovector_t___getitem__(values, n)


@pytest.mark.parametrize("cls", ["int64_autovector_t", "double_autovector_t"])
def test_autovector_index_rules(cls):
    v = getattr(PyCorv, cls)(3)
    assert len(v) == 3 and len(list(v)) == 3
    getitem = getattr(m, cls + "___getitem__")
    with pytest.raises(IndexError, match=r"^Index out of bounds$"):
        getitem(v, 3)
    with pytest.raises(OverflowError, match=rf"^in method '{cls}___getitem__', argument 2 of type 'size_t'$"):
        getitem(v, -1)
    with pytest.raises(TypeError, match=rf"^in method '{cls}___getitem__', argument 2 of type 'size_t'$"):
        getitem(v, "0")
    copy = getattr(PyCorv, cls)(v)
    assert len(copy) == 3


# ---------------------------------------------------------------- node and value lists
def test_node_vector_holds_borrowed_nodes(nodemap):
    width = m.INodeMap_GetNode(nodemap, "Width")
    v = PyCorv.node_vector()
    assert v.empty()
    v.push_back(width)
    v.push_back(m.INodeMap_GetNode(nodemap, "Gain"))
    assert v.size() == 2 and m.INode_GetName(v.at(0)) == "Width"
    assert m.INode_GetName(v.back()) == "Gain" and m.INode_GetName(v.front()) == "Width"
    assert not v.at(0).thisown
    v.erase(0)
    assert v.size() == 1
    it = v.insert(v.begin(), width)
    assert m.INode_GetName(v.at(0)) == "Width"
    v.erase(it)
    v.pop_back()
    assert v.empty()
    values = PyCorv.value_vector()
    values.resize(2, typed(nodemap, "Gain"))
    assert values.size() == 2


@pytest.mark.parametrize("call", [
    lambda v: v.at(0), lambda v: v.front(), lambda v: v.back(), lambda v: v.pop_back(), lambda v: v.erase(3),
])
def test_node_vector_misuse_raises_not_crashes(call):
    with pytest.raises(PyCorv.CorvantisException):
        call(PyCorv.node_vector())


def test_gcstring_vector_is_a_fillable_target(nodemap):
    names = PyCorv.gcstring_vector()
    m.IEnumeration_GetSymbolics(typed(nodemap, "Mode"), names)
    assert list(names) == ["Timed", "TriggerWidth"]
    with pytest.raises(IndexError, match=r"^Index out of bounds$"):
        names[2]


def test_list_out_parameter_none_is_a_null_reference(nodemap):
    with pytest.raises(ValueError, match=r"^invalid null reference in method 'INode_GetChildren', "
                                         r"argument 2 of type 'Corvantis::GenApi::NodeList_t &'$"):
        m.INode_GetChildren(m.INodeMap_GetNode(nodemap, "Root"), None)


@pytest.mark.parametrize("new", [m.new_int64_autovector_t, m.new_double_autovector_t, m.new_node_vector,
                                 m.new_value_vector])
def test_absurd_list_sizes_are_refused_before_allocating(new):
    # 2**31 elements would zero-fill 16 GiB before returning
    with pytest.raises(PyCorv.CorvantisException, match="size too large"):
        new(2**31)
