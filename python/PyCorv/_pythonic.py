"""What a Python user expects on top of the proxy classes: sequences, truth values and
hashes, reprs, context managers, node maps indexed by feature name, ``value`` properties
and an image generator.

Everything here calls the proxies' methods; the flat functions of _PyCorv keep their
behaviour. ``install`` attaches the helpers to the generated classes once, at import."""
from __future__ import annotations

import contextlib
import time
import weakref
from typing import Any, Callable, Iterator, Optional

import _PyCorv

from . import _generated as G


# ------------------------------------------------------------------ sequences

def _sequence(cls, size: Callable[[Any], int], item: Callable[[Any, int], Any]) -> None:
    """len, indexing (negative indexes and slices too) and iteration from a size and an
    element getter that only knows 0 <= i < size."""
    def __len__(self) -> int:
        return size(self)

    def __getitem__(self, index):
        n = size(self)
        if isinstance(index, slice):
            return [item(self, i) for i in range(*index.indices(n))]
        try:
            i = index.__index__()
        except AttributeError:
            raise TypeError("%s indices must be integers or slices, not %s"
                            % (type(self).__name__, type(index).__name__)) from None
        if i < 0:
            i += n
        if not 0 <= i < n:
            raise IndexError("Index out of bounds")  # the module's own text for its lists
        return item(self, i)

    def __iter__(self):
        # snapshot of the size: a list changed while iterated ends early instead of raising
        for i in range(size(self)):
            yield item(self, i)

    cls.__len__ = __len__
    cls.__getitem__ = __getitem__
    cls.__iter__ = __iter__


def _sequence_repr(cls, what: str) -> None:
    def __repr__(self) -> str:
        try:
            items = ", ".join(repr(x) for x in self)
        except Exception:  # a list whose elements cannot be read still prints
            items = "..."
        return "<%s of %d %s: [%s]>" % (type(self).__name__, len(self), what, items)
    cls.__repr__ = __repr__


# ------------------------------------------------------------------ handles

def _pointee_address(handle) -> int:
    p = handle.get()
    return int(p.this) if p is not None else 0


def _handle(cls) -> None:
    # __eq__ is the SDK's comparison (same pointee); equal handles hash alike
    def __hash__(self) -> int:
        return hash(_pointee_address(self))
    cls.__hash__ = __hash__


def _safe(f: Callable[[], Any], default: str = "?") -> Any:
    try:
        return f()
    except Exception:
        return default


def _camera_repr(self) -> str:
    if not self.IsValid():
        return "<%s (empty)>" % type(self).__name__
    tl = self.TLDevice
    return "<%s %s serial %s%s>" % (
        type(self).__name__, _safe(tl.DeviceModelName.GetValue), _safe(tl.DeviceSerialNumber.GetValue),
        ", initialised" if _safe(self.IsInitialized, False) else "")


def _image_repr(self) -> str:
    if not self.IsValid():
        return "<%s (empty)>" % type(self).__name__
    return "<%s %sx%s %s frame %s%s>" % (
        type(self).__name__, _safe(self.GetWidth), _safe(self.GetHeight), _safe(self.GetPixelFormatName),
        _safe(self.GetFrameID), ", incomplete" if _safe(self.IsIncomplete, False) is True else "")


def _interface_repr(self) -> str:
    if not self.IsValid():
        return "<%s (empty)>" % type(self).__name__
    tl = self.TLInterface
    return "<%s %s (%s)>" % (type(self).__name__, _safe(tl.InterfaceID.GetValue),
                              _safe(tl.InterfaceDisplayName.GetValue))


def _system_repr(self) -> str:
    if not self.IsValid():
        return "<%s (empty)>" % type(self).__name__
    v = _safe(self.GetLibraryVersion, None)
    ver = "%d.%d.%d.%d" % (v.major, v.minor, v.type, v.build) if v is not None else "?"
    return "<%s Corvantis SDK %s>" % (type(self).__name__, ver)


# ------------------------------------------------------------------ context managers

def _image_enter(self):
    return self


def _image_exit(self, *exc) -> None:
    _release(self)


def _release(image) -> None:
    """Ends the use of an acquired image; images already released (or never acquired)
    are left as they are."""
    try:
        if image.IsValid() and image.IsInUse():
            image.Release()
    except _PyCorv.CorvantisException:
        pass


def _camera_enter(self):
    self.Init()
    return self


def _camera_exit(self, *exc) -> None:
    if not self.IsValid():
        return
    # an error inside the block wins over a clean-up failure
    try:
        if self.IsStreaming():
            self.EndAcquisition()
    finally:
        if self.IsInitialized():
            self.DeInit()


@contextlib.contextmanager
def _acquisition(self):
    """BeginAcquisition on entry, EndAcquisition on exit (even after an error)."""
    self.BeginAcquisition()
    try:
        yield self
    finally:
        if self.IsStreaming():
            self.EndAcquisition()


def _images(self, count: Optional[int] = None, seconds: Optional[float] = None,
            timeout: int = 1000, stream: int = 0) -> Iterator[Any]:
    """Yields images for ``count`` images or ``seconds`` seconds (whichever ends first;
    neither: until the caller stops), releasing each one when the caller asks for the next.
    Starts the acquisition if the camera is not streaming and stops it again at the end.
    Keep what you need of an image (``GetNDArray`` copies) before the next one is asked for."""
    if count is not None and count < 0:
        raise ValueError("count must not be negative")
    if seconds is not None and seconds < 0:
        raise ValueError("seconds must not be negative")
    if isinstance(timeout, bool) or not isinstance(timeout, int) or timeout < 0:
        raise ValueError("timeout must be a non-negative int (milliseconds)")
    return _image_stream(self, count, seconds, timeout, stream)


def _image_stream(cam, count, seconds, timeout, stream):
    started = not cam.IsStreaming()
    if started:
        cam.BeginAcquisition()
    try:
        end = None if seconds is None else time.monotonic() + seconds
        n = 0
        while (count is None or n < count) and (end is None or time.monotonic() < end):
            image = cam.GetNextImage(timeout, stream)
            try:
                yield image
            finally:
                _release(image)
            n += 1
    finally:
        if started and cam.IsValid() and cam.IsStreaming():
            cam.EndAcquisition()


# The system context: every camera handle, camera list and interface list made while it is
# open is tracked (weakly), so that at exit they can be dropped before ReleaseInstance.
# (Keyed by id: handles hash by their pointee, which they do not have yet in __new__.)
_tracked: "dict[int, weakref.ref[Any]]" = {}
_open_systems = 0
_TRACKED_CLASSES = ("CameraPtr", "CameraList", "InterfaceList", "InterfacePtr", "ImagePtr")


def _tracking_new(cls, *args, **kwargs):
    # installed for good: removing a __new__ again leaves CPython calling object.__new__ with
    # the constructor's arguments
    obj = object.__new__(cls)
    if _open_systems:
        key = id(obj)
        _tracked[key] = weakref.ref(obj, lambda _, key=key: _tracked.pop(key, None))
    return obj


def _system_enter(self):
    global _open_systems
    _open_systems += 1
    return self


def _system_exit(self, *exc) -> None:
    global _open_systems
    _open_systems -= 1
    objs = [o for o in (r() for r in list(_tracked.values())) if o is not None]
    if _open_systems == 0:
        _tracked.clear()
    images = [o for o in objs if isinstance(o, G.ImagePtr)]
    for img in images:
        _release(img)
    for o in objs:
        if isinstance(o, G.CameraPtr) and o.IsValid():
            try:
                _camera_exit(o)
            except _PyCorv.CorvantisException:
                pass
    for o in objs:
        if isinstance(o, (G.CameraList, G.InterfaceList)):
            o.Clear()
        elif isinstance(o, G.CameraPtr):
            o.this = _PyCorv.new_CameraPtr()  # drops the SDK reference, keeps the object usable
        elif isinstance(o, G.InterfacePtr):
            o.this = _PyCorv.new_InterfacePtr()
    del objs, images
    if self.IsValid():
        self.ReleaseInstance()


# ------------------------------------------------------------------ node maps and nodes

_VIEWS = {
    _PyCorv.intfIInteger: G.CIntegerPtr, _PyCorv.intfIFloat: G.CFloatPtr,
    _PyCorv.intfIBoolean: G.CBooleanPtr, _PyCorv.intfICommand: G.CCommandPtr,
    _PyCorv.intfIString: G.CStringPtr, _PyCorv.intfIRegister: G.CRegisterPtr,
    _PyCorv.intfIEnumeration: G.CEnumerationPtr, _PyCorv.intfICategory: G.CCategoryPtr,
    _PyCorv.intfIEnumEntry: G.CEnumEntryPtr, _PyCorv.intfIValue: G.CValuePtr,
}
_INTERFACE_NAMES = {v: k[4:] for k, v in vars(_PyCorv).items()
                    if k.startswith("intf") and isinstance(v, int)}


def principal(node) -> Any:
    """The node viewed through its principal interface (IFloat for a float feature, ...);
    the node itself when it has no richer view."""
    if node is None:
        return None
    try:
        view = _VIEWS.get(node.GetPrincipalInterfaceType())
    except _PyCorv.CorvantisException:
        return node
    return view(node).__deref__() if view is not None else node


def _typed_source(nodemap) -> Any:
    return nodemap.__dict__.get("_features")


def _nodemap_getitem(self, name: str) -> Any:
    if not isinstance(name, str):
        raise TypeError("node maps are indexed by feature name (str), not %s" % type(name).__name__)
    node = self.GetNode(name)
    if node is None:
        raise KeyError(name)
    src = _typed_source(self)
    if src is not None and node.GetPrincipalInterfaceType() == _PyCorv.intfIEnumeration:
        # the typed enumeration node (IEnumerationT_...) that the camera or record holds
        if isinstance(getattr(type(src), name, None), property):
            typed = getattr(src, name)
            if isinstance(typed, G.IEnumeration):
                return typed
    return principal(node)


def _nodemap_contains(self, name: object) -> bool:
    return isinstance(name, str) and self.GetNode(name) is not None


def _nodemap_iter(self) -> Iterator[Any]:
    return iter(self.GetNodes())


def _nodemap_len(self) -> int:
    return self.GetNumNodes()


def _nodemap_get(self, name: str, default: Any = None) -> Any:
    try:
        return self[name]
    except KeyError:
        return default


def _with_features(method: Callable, source: Callable[[Any], Any]) -> Callable:
    """A node-map getter whose maps know where the typed enumeration nodes live."""
    def get(self, *args):
        nm = method(self, *args)
        if nm is not None and not args:
            try:
                nm._features = source(self)
            except _PyCorv.CorvantisException:
                pass
        return nm
    get.__doc__ = method.__doc__
    get.__name__ = getattr(method, "__name__", "GetNodeMap")
    return get


def _node_repr(self) -> str:
    name = _safe(self.GetName)
    try:
        itf = _INTERFACE_NAMES.get(self.GetPrincipalInterfaceType(), "?")
    except Exception:
        itf = "?"
    text = ""
    if itf not in ("ICategory", "ICommand", "IBase", "IPort", "?"):
        try:
            if G.IsReadable(self):
                text = " = %s" % self.ToString()
        except Exception:
            text = ""
    return "<%s %s (%s%s)>" % (type(self).__name__, name, itf, text)


def _enum_value_get(self):
    """The current entry: an IntEnum member for a typed node, else the symbolic name."""
    from . import _generated
    ctype = _ctype_of(type(self))
    if ctype is not None:
        return _generated._enum(_generated._ENUM_OF_CTYPE[ctype])(self.GetValue())
    return self.ToString()


def _enum_value_set(self, value) -> None:
    if _ctype_of(type(self)) is not None and isinstance(value, int):
        self.SetValue(value)
    elif isinstance(value, str):
        self.FromString(value)
    elif isinstance(value, int) and not isinstance(value, bool):
        self.SetIntValue(value)
    else:
        raise TypeError("an enumeration takes an entry name (str) or an int, not %s" % type(value).__name__)


def _ctype_of(cls) -> Optional[str]:
    for c in cls.__mro__:
        if c.__name__.startswith("IEnumerationT_"):
            ctype = c.__name__[len("IEnumerationT_"):]
            return ctype if ctype in G._ENUM_OF_CTYPE else None
    return None


def _value_property(get: Callable, set_: Callable, doc: str) -> property:
    return property(get, set_, doc=doc)


# ------------------------------------------------------------------ install

def _family(base) -> list:
    """``base`` and every generated class derived from it."""
    return [c for c in vars(G).values() if isinstance(c, type) and issubclass(c, base)]


def _set_repr(base, f: Callable) -> None:
    # every generated class sets the generic repr in its own body: replace it on each
    for c in _family(base):
        if c.__dict__.get("__repr__") is G._repr:
            c.__repr__ = f


def install() -> None:
    _sequence(G.ICameraList, _PyCorv.ICameraList_GetSize, _PyCorv.ICameraList___getitem__)
    _sequence(G.IInterfaceList, _PyCorv.IInterfaceList_GetSize, _PyCorv.IInterfaceList___getitem__)
    _sequence(G.IImageList, _PyCorv.IImageList_GetSize, _PyCorv.IImageList___getitem__)
    _sequence(G.node_vector, _PyCorv.node_vector_size, _PyCorv.node_vector_at)
    _sequence(G.value_vector, _PyCorv.value_vector_size, _PyCorv.value_vector_at)
    for name in ("int64_autovector_t", "double_autovector_t", "gcstring_vector"):
        _sequence(getattr(G, name), getattr(_PyCorv, name + "___len__"),
                  getattr(_PyCorv, name + "___getitem__"))
    for cls, what in ((G.ICameraList, "cameras"), (G.IInterfaceList, "interfaces"),
                      (G.IImageList, "images"), (G.node_vector, "nodes"), (G.value_vector, "values"),
                      (G.int64_autovector_t, "values"), (G.double_autovector_t, "values"),
                      (G.gcstring_vector, "strings")):
        for c in _family(cls):
            _sequence_repr(c, what)

    for cls in (G._SWIG_SysPtr, G._SWIG_IFacePtr, G._SWIG_CamPtr, G._SWIG_ImgPtr, G._SWIG_LogPtr):
        _handle(cls)
    _set_repr(G._SWIG_CamPtr, _camera_repr)
    _set_repr(G._SWIG_ImgPtr, _image_repr)
    _set_repr(G._SWIG_IFacePtr, _interface_repr)
    _set_repr(G._SWIG_SysPtr, _system_repr)

    for name in _TRACKED_CLASSES:
        getattr(G, name).__new__ = staticmethod(_tracking_new)
    G._SWIG_SysPtr.__enter__ = _system_enter
    G._SWIG_SysPtr.__exit__ = _system_exit
    G._SWIG_CamPtr.__enter__ = _camera_enter
    G._SWIG_CamPtr.__exit__ = _camera_exit
    G._SWIG_CamPtr.acquisition = _acquisition
    G._SWIG_CamPtr.images = _images
    G._SWIG_ImgPtr.__enter__ = _image_enter
    G._SWIG_ImgPtr.__exit__ = _image_exit

    G._SWIG_CamPtr.GetNodeMap = _with_features(G._SWIG_CamPtr.GetNodeMap, lambda c: c)
    G._SWIG_CamPtr.GetTLDeviceNodeMap = _with_features(G._SWIG_CamPtr.GetTLDeviceNodeMap, lambda c: c.TLDevice)
    G._SWIG_CamPtr.GetTLStreamNodeMap = _with_features(G._SWIG_CamPtr.GetTLStreamNodeMap, lambda c: c.TLStream)
    G._SWIG_SysPtr.GetTLNodeMap = _with_features(G._SWIG_SysPtr.GetTLNodeMap, lambda s: s.TLSystem)
    G._SWIG_IFacePtr.GetTLNodeMap = _with_features(G._SWIG_IFacePtr.GetTLNodeMap, lambda i: i.TLInterface)
    G._SWIG_CamPtr.nodemap = property(lambda self: self.GetNodeMap(),
                                      doc="The camera's GenICam node map (valid between Init and DeInit)")

    G.INodeMap.__getitem__ = _nodemap_getitem
    G.INodeMap.__contains__ = _nodemap_contains
    G.INodeMap.__iter__ = _nodemap_iter
    G.INodeMap.__len__ = _nodemap_len
    G.INodeMap.get = _nodemap_get

    _set_repr(G.INode, _node_repr)
    G.IValue.value = property(lambda self: self.ToString(), lambda self, v: self.FromString(v),
                              doc="The value as text (ToString / FromString)")
    for cls in (G.IInteger, G.IFloat, G.IBoolean, G.IString):
        cls.value = property(lambda self: self.GetValue(), lambda self, v: self.SetValue(v),
                             doc="The node's value (GetValue / SetValue)")
    G.IEnumeration.value = property(_enum_value_get, _enum_value_set,
                                    doc="The current entry (IntEnum member on typed nodes, else its name)")
