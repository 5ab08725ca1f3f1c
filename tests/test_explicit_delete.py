"""delete_<Class> called by hand: only what a pointer object owns is freed, and a deleted
object's pointer object no longer reaches the freed memory. Borrowed results whose owner
went away are refused by the SDK instead of read."""
import gc

import numpy as np
import pytest

import _PyCorv as m
import PyCorv

E = PyCorv.CorvantisException


@pytest.fixture
def cam():
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    c = cams.GetByIndex(0)
    c.Init()
    yield c
    c.DeInit()
    del c, cams
    gc.collect()


def image():
    return PyCorv.Image.Create(3, 2, 0, 0, PyCorv.PixelFormat_Mono8, np.arange(6, dtype=np.uint8))


# (borrowed object, its class's delete, a use of the owner that must still work)
BORROWED = [
    ("camera behind a handle", lambda c, keep: c.get(), "delete_Camera",
     lambda c, keep: c.get().IsInitialized()),
    ("interface behind a handle",
     lambda c, keep: keep.setdefault("i", PyCorv.System.GetInstance().GetInterfaces().GetByIndex(0)).get(),
     "delete_IInterface", lambda c, keep: keep["i"].IsValid()),
    ("record inside another", lambda c, keep: keep.setdefault("box", PyCorv.InferenceBoundingBox()).rect,
     "delete_InferenceBoxRect", lambda c, keep: keep["box"].rect.topLeftXCoord),
    ("transport-layer member", lambda c, keep: c.TLDevice, "delete_TransportLayerDevice",
     lambda c, keep: c.TLDevice.DeviceID.GetValue()),
    ("system behind a handle", lambda c, keep: keep.setdefault("s", PyCorv.System.GetInstance()).get(),
     "delete_ISystem", lambda c, keep: keep["s"].GetCameras().GetSize()),
    ("stream member", lambda c, keep: c.TLStream, "delete_TransportLayerStream",
     lambda c, keep: c.TLStream.StreamID.GetValue()),
]


@pytest.mark.parametrize("what, get, delete, use", BORROWED, ids=[b[0] for b in BORROWED])
def test_delete_refuses_borrowed_objects(cam, what, get, delete, use):
    keep = {}
    obj = get(cam, keep)
    fn = getattr(m, delete)
    with pytest.raises(ValueError, match=f"in method '{delete}', argument 1 does not own its object"):
        fn(obj)
    use(cam, keep)  # nothing was freed
    fn(None)  # an empty pointer deletes nothing


# (constructor, delete, a later call on the deleted object)
OWNED = [
    (PyCorv.LibraryVersion, "delete_LibraryVersion", lambda o: m.LibraryVersion_major_get(o)),
    (PyCorv.InferenceBoundingBox, "delete_InferenceBoundingBox", lambda o: m.InferenceBoundingBox_rect_get(o)),
    (image, "delete_ImagePtr", lambda o: o.GetWidth()),
    (lambda: PyCorv.CIntegerPtr(), "delete_CIntegerPtr", lambda o: m.CIntegerPtr_IsValid(o)),
    (lambda: m.new_int64_autovector_t(3), "delete_int64_autovector_t", lambda o: m.int64_autovector_t_size(o)),
    (lambda: m.new_gcstring("abc"), "delete_gcstring", lambda o: m.gcstring_c_str(o)),
    (PyCorv.ImageList, "delete_ImageList", lambda o: o.GetSize()),
    (PyCorv.CameraList, "delete_CameraList", lambda o: o.GetSize()),
]


@pytest.mark.parametrize("make, delete, use", OWNED, ids=[o[1] for o in OWNED])
def test_delete_twice_and_use_after_delete(make, delete, use):
    obj = make()
    this = obj.this if hasattr(obj, "this") else obj
    getattr(m, delete)(obj)
    assert not this.own()
    assert int(this) == 0  # the pointer object forgot the freed memory
    getattr(m, delete)(obj)  # nothing left: not freed twice
    with pytest.raises((ValueError, TypeError)):
        use(obj)
    del obj, this
    gc.collect()  # the pointer object's own death frees nothing either


def test_delete_of_borrowed_camera_keeps_streaming_camera(cam):
    raw = cam.get()
    with pytest.raises(ValueError):
        m.delete_Camera(raw)
    cam.BeginAcquisition()
    try:
        img = cam.GetNextImage(2000)
        assert img.GetWidth() > 0
        img.Release()
    finally:
        cam.EndAcquisition()


def test_node_map_and_nodes_after_deinit_are_refused():
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    c = cams.GetByIndex(1)
    c.Init()
    nm = c.GetNodeMap()
    node = PyCorv.CIntegerPtr(nm.GetNode("Width"))
    c.DeInit()
    with pytest.raises(E):
        node.GetValue()
    with pytest.raises(E):
        node.SetValue(64)
    with pytest.raises(E):
        c.GetNodeMap()
    c.Init()  # the camera and its map come back whole
    assert PyCorv.CIntegerPtr(c.GetNodeMap().GetNode("Width")).GetValue() > 0
    c.DeInit()
