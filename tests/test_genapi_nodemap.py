"""Node maps built from XML (string, file, ZIP file, ZIP data), their device information,
the feature bag's store and replay, and the typed-pointer views of a map."""
import io
import zipfile

import pytest

m = pytest.importorskip("_PyCorv")
PyCorv = pytest.importorskip("PyCorv")

from genapi_maps import XML, XML_PATH, load_map, typed  # noqa: E402


@pytest.fixture
def nm():
    return load_map()


@pytest.fixture
def zip_bytes():
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("binding_features.xml", XML)
    return buf.getvalue()


def width_of(nodemap):
    return m.IInteger_GetValue(typed(nodemap, "Width"))


# ---------------------------------------------------------------- construction and loading
def test_constructors():
    assert m.NodeMap_GetDeviceName(PyCorv.NodeMap()) == "Device"
    assert m.NodeMap_GetDeviceName(PyCorv.NodeMap(PyCorv.gcstring("Cam7"))) == "Cam7"
    with pytest.raises(TypeError) as info:
        m.new_NodeMap("Cam7")
    assert str(info.value) == (
        "Wrong number or type of arguments for overloaded function 'new_NodeMap'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvantis::GenApi::NodeMap::NodeMap(Corvantis::GenICam::gcstring)\n"
        "    Corvantis::GenApi::NodeMap::NodeMap()\n")
    with pytest.raises(ValueError, match=r"^invalid null reference in method 'new_NodeMap', "
                                         r"argument 1 of type 'Corvantis::GenICam::gcstring'$"):
        m.new_NodeMap(None)


def test_load_forms(tmp_path, zip_bytes):
    zpath = tmp_path / "desc.zip"
    zpath.write_bytes(zip_bytes)
    loaders = [
        lambda n: n.LoadXMLFromFile(PyCorv.gcstring(XML_PATH)),
        lambda n: n.LoadXMLFromZIPFile(PyCorv.gcstring(str(zpath))),
        lambda n: n.LoadXMLFromZIPData(zip_bytes, len(zip_bytes)),
        lambda n: n.LoadXMLFromZIPData(bytearray(zip_bytes), len(zip_bytes)),
        lambda n: n.LoadXMLFromString(XML.encode("utf-8")),
    ]
    for load in loaders:
        n = PyCorv.NodeMap()
        load(n)
        assert width_of(n) == 640


@pytest.mark.parametrize("call, exc", [
    (lambda n, z: n.LoadXMLFromFile("plain str"), TypeError),           # wants a wrapped gcstring
    (lambda n, z: n.LoadXMLFromFile(None), ValueError),
    (lambda n, z: n.LoadXMLFromFile(PyCorv.gcstring("/no/such/file.xml")), PyCorv.CorvantisException),
    (lambda n, z: n.LoadXMLFromString("<RegisterDescription"), PyCorv.CorvantisException),
    (lambda n, z: n.LoadXMLFromZIPData(z, len(z) + 1), ValueError),        # longer than the data
    (lambda n, z: n.LoadXMLFromZIPData(None, 10), ValueError),
    (lambda n, z: n.LoadXMLFromZIPData(PyCorv.gcstring("x"), 1), TypeError),  # a bare address is refused
    (lambda n, z: n.LoadXMLFromZIPData(z[:20], 20), PyCorv.CorvantisException),
])
def test_load_failures(zip_bytes, call, exc):
    with pytest.raises(exc):
        call(PyCorv.NodeMap(), zip_bytes)


def test_inject_merges_a_second_description():
    inject = ('<RegisterDescription ModelName="BindingModel" VendorName="BindingVendor">'
              '<Integer Name="Extra"><Value>5</Value></Integer></RegisterDescription>')
    n = PyCorv.NodeMap()
    n.LoadXMLFromStringInject(XML, inject)
    assert m.IInteger_GetValue(typed(n, "Extra")) == 5 and width_of(n) == 640


# ---------------------------------------------------------------- map operations
def test_nodes_and_lookup(nm):
    nodes = nm.GetNodes()
    assert len(nodes) == nm.GetNumNodes() == m.INodeMap_GetNumNodes(nm)
    assert "Width" in {m.INode_GetName(x) for x in nodes}
    assert nm.GetNode("NoSuchNode") is None
    nm.InvalidateNodes()
    nm.Poll(10)
    assert "1.1" in nm.GetSupportedSchemaVersions()
    assert all(isinstance(v, str) for v in m.NodeMap_GetSupportedSchemaVersions(nm))
    assert m.NodeMap_ClearXMLCache() in (True, False)


def test_device_info(nm):
    assert (nm.GetModelName(), nm.GetVendorName()) == ("BindingModel", "BindingVendor")
    assert nm.GetToolTip() == "Binding test map"
    assert nm.GetProductGuid().startswith("11111111")
    v = PyCorv.Version_t()
    nm.GetDeviceVersion(v)
    assert (v.Major, v.Minor, v.SubMinor) == (2, 3, 4)
    nm.GetSchemaVersion(v)
    assert (v.Major, v.Minor) == (1, 1)
    with pytest.raises(ValueError, match="invalid null reference"):
        nm.GetSchemaVersion(None)


def test_ptr_field_round_trip():
    a, b = PyCorv.NodeMap(), PyCorv.NodeMap()
    m.NodeMap__Ptr_set(a, b)
    assert not b.thisown                              # the map keeps it now
    got = m.NodeMap__Ptr_get(a)
    assert isinstance(got, PyCorv.INodeMap) and not got.thisown
    assert int(got.this) == int(PyCorv.CNodeMapPtr(b).__deref__().this)
    m.NodeMap__Ptr_set(a, None)
    assert m.NodeMap__Ptr_get(a) is None
    b.thisown = True                                  # ours again, freed with b
    m.NodeMap__Ptr_set(None, b)                       # an empty self stores nothing
    assert b.thisown is False
    b.thisown = True


def test_handle_is_borrowed(nm):
    h = m.NodeMap_GetNodeMapHandle(nm)
    assert h is not None and not h.own()


# ---------------------------------------------------------------- feature bag
def set_values(nodemap, width, gain, label, mode):
    g = lambda name: typed(nodemap, name)  # noqa: E731
    m.IInteger_SetValue(g("Width"), width)
    m.IFloat_SetValue(g("Gain"), gain)
    m.IString_SetValue(g("Label"), label)
    m.IValue_FromString(g("Mode"), mode)


def values(nodemap):
    g = lambda name: typed(nodemap, name)  # noqa: E731
    return (m.IInteger_GetValue(g("Width")), m.IFloat_GetValue(g("Gain")), m.IString_GetValue(g("Label")),
            m.IValue_ToString(g("Mode")))


def test_feature_bag_round_trip(nm):
    set_values(nm, 320, 6.0, "stored", "TriggerWidth")
    bag = PyCorv.CFeatureBag()
    stored = bag.StoreToBag(nm)
    assert stored >= 4
    set_values(nm, 1024, 12.0, "changed", "Timed")
    assert bag.LoadFromBag(nm) is True
    assert values(nm) == (320, 6.0, "stored", "TriggerWidth")
    # the same bag restores another map of the same description
    other = load_map()
    assert bag.LoadFromBag(other, False) is True
    assert values(other) == (320, 6.0, "stored", "TriggerWidth")


def test_feature_bag_limits_and_errors(nm):
    bag = PyCorv.CFeatureBag()
    assert bag.StoreToBag(nm, 1) == 1
    errors = PyCorv.gcstring_vector()
    assert m.CFeatureBag_LoadFromBag(bag, nm, True, errors) in (True, False)
    with pytest.raises(ValueError, match="invalid null reference"):
        bag.PersistFeature(None)
    bag.PersistFeature(typed(nm, "Gain"))
    bag.SetInfo(PyCorv.gcstring("info"))
    assert m.CFeatureBag___eq__(bag, bag) is True
    assert m.CFeatureBag___eq__(bag, 3) is NotImplemented
    with pytest.raises(PyCorv.CorvantisException):
        bag.StoreToBag(None)


def test_stream_operators_need_streams():
    # no function of the module makes a stream: the operators report NotImplemented
    assert m.__lshift__(None, PyCorv.CFeatureBag()) is NotImplemented
    assert m.__rshift__(PyCorv.gcstring("x"), PyCorv.CFeatureBag()) is NotImplemented
    with pytest.raises(ValueError, match="invalid null reference"):
        m.EatComments(None)


def test_destroy_empties_the_map_and_keeps_it_usable(nm):
    nm.Destroy()
    assert nm.GetNode("Width") is None and nm.GetNumNodes() == 0
    nm.LoadXMLFromString(XML)
    assert width_of(nm) == 640
