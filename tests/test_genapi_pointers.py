"""Node pointers: checked views of a node through one interface. Construction never
fails; an empty pointer raises -2005 on use, and its comparisons never raise."""
import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import load_map, typed  # noqa: E402

NULL_DEREF = "LogicalErrorException NULL pointer dereferenced"


@pytest.fixture
def nm():
    return load_map()


@pytest.fixture
def node(nm):
    return lambda name: m.INodeMap_GetNode(nm, name)


def empty_pointers(node):
    return [PyCorv.CIntegerPtr(node("Mode")), PyCorv.CIntegerPtr(), PyCorv.CIntegerPtr(None)]


def test_valid_pointer_forwards(nm, node):
    p = PyCorv.CIntegerPtr(node("Width"))
    assert m.CIntegerPtr_IsValid(p) and m.CIntegerPtr___nonzero__(p)
    assert m.CIntegerPtr_GetValue(p) == 640 and p.GetMin() == 16
    m.CIntegerPtr_SetValue(p, 320)
    assert m.IInteger_GetValue(typed(nm, "Width")) == 320
    assert m.CIntegerPtr_GetName(p) == "Width" and m.CIntegerPtr_GetAccessMode(p) == PyCorv.RW
    view = m.CIntegerPtr___deref__(p)
    assert isinstance(view, PyCorv.IInteger) and not view.thisown
    assert m.INode_GetName(m.CIntegerPtr___call__(p)) == "Width"
    assert m.INode_GetName(m.CIntegerPtr___ref__(p)) == "Width"


def test_pointer_list_results(node):
    root = PyCorv.CCategoryPtr(node("Root"))
    children = m.CCategoryPtr_GetChildren(root)
    assert isinstance(children, list) and m.INode_GetName(children[0]) == "Width"
    assert isinstance(m.CNodePtr_GetParents(PyCorv.CNodePtr(node("Width"))), list)
    assert [m.INode_GetName(f) for f in m.CCategoryPtr_GetFeatures(root)][:2] == ["Width", "Gain"]
    entries = m.CEnumerationPtr_GetEntries(PyCorv.CEnumerationPtr(node("Mode")))
    assert len(entries) == 2


@pytest.mark.parametrize("k", range(3))
def test_empty_pointer(node, k):
    p = empty_pointers(node)[k]
    assert m.CIntegerPtr_IsValid(p) is False and m.CIntegerPtr___nonzero__(p) is False
    assert m.CIntegerPtr___eq__(p, None) is True and m.CIntegerPtr___eq__(p, 0) is True
    assert m.CIntegerPtr___ne__(p, None) is False and m.CIntegerPtr___ne__(p, 0) is False
    with pytest.raises(PyCorv.CorvantisException, match=NULL_DEREF):
        m.CIntegerPtr_GetValue(p)
    assert PyCorv.CorvantisException.errorcode == -2005
    assert PyCorv.CorvantisException.message == NULL_DEREF
    assert m.CIntegerPtr___ref__(p) is NotImplemented
    for op in ("CIntegerPtr___call__", "CIntegerPtr___deref__"):
        with pytest.raises(PyCorv.CorvantisException, match=NULL_DEREF):
            getattr(m, op)(p)


@pytest.mark.parametrize("other", [5, "Width", 2**70, object()])
def test_comparisons_never_raise(node, other):
    p = PyCorv.CIntegerPtr(node("Width"))
    assert m.CIntegerPtr___eq__(p, other) is NotImplemented
    assert m.CIntegerPtr___ne__(p, other) is NotImplemented


def test_pointers_to_one_node_compare_equal(node):
    a, b = PyCorv.CIntegerPtr(node("Width")), PyCorv.CIntegerPtr(node("Width"))
    assert m.CIntegerPtr___eq__(a, b) is True and m.CIntegerPtr___ne__(a, b) is False
    assert m.CIntegerPtr___ne__(a, PyCorv.CIntegerPtr(node("Selected"))) is True
    assert m.CIntegerPtr___eq__(a, m.CIntegerPtr___deref__(a)) is True
    assert m.CIntegerPtr___ne__(a, 0) is True


def test_delete_leaves_the_node_usable(nm, node):
    p = PyCorv.CIntegerPtr(node("Width"))
    m.delete_CIntegerPtr(p)
    assert not p.thisown
    assert m.IInteger_GetValue(typed(nm, "Width")) == 640
    assert m.CIntegerPtr_GetValue(PyCorv.CIntegerPtr(node("Width"))) == 640


def test_constructor_errors(node):
    with pytest.raises(TypeError, match=r"^in method 'new_CIntegerPtr', argument 1 of type "
                                        r"'Corvantis::GenApi::IBase \*'$"):
        m.new_CIntegerPtr(5)
    with pytest.raises(TypeError) as info:
        m.new_CIntegerPtr(node("Width"), node("Width"))
    assert str(info.value).endswith(
        "Wrong number or type of arguments for overloaded function 'new_CIntegerPtr'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::GenApi::CPointer< IInteger,IBase >::CPointer()\n"
        "    Corvantis::GenApi::CPointer< IInteger,IBase >::CPointer(Corvantis::GenApi::IBase *)\n")
    with pytest.raises(TypeError, match="argument 1 of type 'Corvantis::GenApi::INodeMap \\*'"):
        m.new_CNodeMapPtr(node("Width"))


def test_float_pointer(node):
    f = PyCorv.CFloatPtr(node("Gain"))
    assert m._SWIG_CFltPtr_GetValue(f) == pytest.approx(1.5)
    assert f.GetIntAlias() is None and f.GetEnumAlias() is None
    with pytest.raises(PyCorv.CorvantisException, match=NULL_DEREF):
        PyCorv.CFloatPtr().GetIntAlias()
    with pytest.raises(TypeError, match=r"argument 1 of type "
                                        r"'Corvantis::GenApi::CPointer< Corvantis::GenApi::IFloat,"
                                        r"Corvantis::GenApi::IBase > \*'"):
        m._SWIG_CFltPtr_GetMin(PyCorv.CIntegerPtr(node("Width")))


def test_node_map_pointers(nm):
    p = PyCorv.CNodeMapPtr(nm)
    assert m.CNodeMapPtr_GetNumNodes(p) == len(m.CNodeMapPtr_GetNodes(p))
    dyn = PyCorv.CNodeMapDynPtr(nm)
    assert m.CNodeMapDynPtr_IsValid(dyn) is False          # a NodeMap is no INodeMapDyn
    with pytest.raises(PyCorv.CorvantisException, match=NULL_DEREF):
        m.CNodeMapDynPtr_GetNode(dyn, "Width")
    info = PyCorv.CDeviceInfoPtr(nm)
    assert m.CDeviceInfoPtr_GetModelName(info) == "BindingModel"
    with pytest.raises(PyCorv.CorvantisException) as exc:
        m.CDeviceInfoPtr_GetModelName(PyCorv.CDeviceInfoPtr())
    assert PyCorv.CorvantisException.errorcode == -2005 and NULL_DEREF in str(exc.value)
