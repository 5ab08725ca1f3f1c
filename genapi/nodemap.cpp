// Node-map wrappers the description cannot express: loading a ZIP'd description from
// memory (a bytes-like object whose length is checked, never a bare address) and the
// _Ptr field setter, which takes the object away from Python ownership.
#include "wrap.h"
#include "wrap_index.h"

namespace {

using Corvantis::GenApi::INodeMap;
using Corvantis::GenApi::INodeMapDyn;
using Corvantis::GenApi::NodeMap;

// zipData: a bytes-like object with at least zipSize bytes, or None with zipSize 0.
// Wrapped pointers are refused: nothing tells how many bytes they hold.
struct ZipData {
  // Filled by PyObject_GetBuffer in conv. have records whether it was acquired and so must be
  // released.
  Py_buffer view{};
  bool have = false;
  // Releases only a buffer that conv acquired. Every early return in load_zip goes through this
  // destructor, so the view never leaks.
  ~ZipData() {
    if (have) PyBuffer_Release(&view);
  }
  bool conv(PyObject *o, const char *name) {
    // None leaves have false, so load_zip counts zero available bytes and passes a null pointer.
    if (o == Py_None) return true;
    if (!PyObject_CheckBuffer(o)) {
      PyErr_Format(PyExc_TypeError,
                   "in method '%s', argument 2 of type 'void const *': expected a bytes-like object "
                   "(bytes, bytearray, memoryview, numpy array) or None",
                   name);
      return false;
    }
    // PyBUF_C_CONTIGUOUS makes buf and len describe one block of bytes. A non-contiguous exporter
    // fails here, with the error set by Python.
    if (PyObject_GetBuffer(o, &view, PyBUF_C_CONTIGUOUS) != 0) return false;
    have = true;
    return true;
  }
  // The same acceptance test as conv, without acquiring a buffer.
  static bool check(PyObject *o) { return o == Py_None || PyObject_CheckBuffer(o); }
};

// Shared body of the three ZIP loaders: arguments are (map, zipData, zipSize). T is the receiver
// type; call forwards pointer and size to the SDK. For example, zipSize 100 with a 64-byte bytes
// object raises ValueError. None with zipSize 0 reaches the SDK as (nullptr, 0).
template <class T, class Call>
PyObject *load_zip(PyObject *args, const char *name, swig_type_info *ty, const char *msg1,
                   const char *null1, const char *msg3, Call call) {
  PyObject *o[3];
  if (!SWIG_Python_UnpackTuple(args, name, 3, 3, o)) return NULL;
  corv::Ref<T> a1;
  if (!a1.conv(o[0], ty, msg1, null1)) return NULL;
  ZipData data;
  if (!data.conv(o[1], name)) return NULL;
  corv::Val<size_t, unsigned long> size;
  if (!size.conv(o[2], msg3)) return NULL;
  // Py_buffer.len is non-negative for an acquired view, so the cast cannot wrap.
  size_t have = data.have ? static_cast<size_t>(data.view.len) : 0;
  // zipSize may be smaller than the buffer; only the first zipSize bytes are handed on.
  if (size.v > have) {
    PyErr_Format(PyExc_ValueError, "in method '%s', zipSize %zu exceeds the %zu bytes of zipData", name,
                 size.v, have);
    return NULL;
  }
  const void *p = data.have ? data.view.buf : nullptr;
  // data is still alive here, and its destructor runs only after this returns. The buffer
  // therefore stays acquired for the whole SDK load.
  if (!corv::call<corv::kDefault>([&] { call(a1.v(), p, size.v); })) return NULL;
  Py_RETURN_NONE;
}

}  // namespace

PyObject *_wrap_INodeMapDyn_LoadXMLFromZIPData(PyObject *, PyObject *args) {
  return load_zip<INodeMapDyn>(
      args, "INodeMapDyn_LoadXMLFromZIPData", SWIGTYPE_p_Corvantis__GenApi__INodeMapDyn,
      "in method 'INodeMapDyn_LoadXMLFromZIPData', argument 1 of type 'Corvantis::GenApi::INodeMapDyn *'",
      "invalid null reference in method 'INodeMapDyn_LoadXMLFromZIPData', argument 1 of type "
      "'Corvantis::GenApi::INodeMapDyn *'",
      "in method 'INodeMapDyn_LoadXMLFromZIPData', argument 3 of type 'size_t'",
      [](INodeMapDyn &m, const void *p, size_t n) { m.LoadXMLFromZIPData(p, n); });
}

PyObject *_wrap_CNodeMapDynPtr_LoadXMLFromZIPData(PyObject *, PyObject *args) {
  using Ptr = Corvantis::GenApi::CPointer<INodeMapDyn, INodeMap>;
  return load_zip<Ptr>(
      args, "CNodeMapDynPtr_LoadXMLFromZIPData",
      SWIGTYPE_p_Corvantis__GenApi__CPointerT_Corvantis__GenApi__INodeMapDyn_Corvantis__GenApi__INodeMap_t,
      "in method 'CNodeMapDynPtr_LoadXMLFromZIPData', argument 1 of type 'Corvantis::GenApi::CPointer< "
      "INodeMapDyn,INodeMap > *'",
      "invalid null reference in method 'CNodeMapDynPtr_LoadXMLFromZIPData', argument 1 of type "
      "'Corvantis::GenApi::CPointer< INodeMapDyn,INodeMap > *'",
      "in method 'CNodeMapDynPtr_LoadXMLFromZIPData', argument 3 of type 'size_t'",
      [](Ptr &m, const void *p, size_t n) { m->LoadXMLFromZIPData(p, n); });
}

PyObject *_wrap_NodeMap_LoadXMLFromZIPData(PyObject *, PyObject *args) {
  return load_zip<NodeMap>(
      args, "NodeMap_LoadXMLFromZIPData", SWIGTYPE_p_Corvantis__GenApi__NodeMap,
      "in method 'NodeMap_LoadXMLFromZIPData', argument 1 of type 'Corvantis::GenApi::NodeMap *'",
      "invalid null reference in method 'NodeMap_LoadXMLFromZIPData', argument 1 of type "
      "'Corvantis::GenApi::NodeMap *'",
      "in method 'NodeMap_LoadXMLFromZIPData', argument 3 of type 'size_t'",
      [](NodeMap &m, const void *p, size_t n) { m.LoadXMLFromZIPData(p, n); });
}

// _Ptr takes its object away from Python ownership: the map keeps the pointer.
PyObject *_wrap_NodeMap__Ptr_set(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "NodeMap__Ptr_set", 2, 2, o)) return NULL;
  // No null-reference message is given: a None or null NodeMap is accepted and only skips the
  // assignment below.
  corv::Ptr<NodeMap> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__GenApi__NodeMap,
               "in method 'NodeMap__Ptr_set', argument 1 of type 'Corvantis::GenApi::NodeMap *'"))
    return NULL;
  corv::Ptr<INodeMap> a2;
  // SWIG_POINTER_DISOWN clears the Python wrapper's ownership once conversion succeeds, so Python
  // no longer destroys the INodeMap when its wrapper goes away.
  if (!a2.conv(o[1], SWIGTYPE_p_Corvantis__GenApi__INodeMap,
               "in method 'NodeMap__Ptr_set', argument 2 of type 'Corvantis::GenApi::INodeMap *'",
               SWIG_POINTER_DISOWN))
    return NULL;
  // With a null receiver nothing is stored, yet the call still returns None.
  if (a1.v) {
    if (!corv::call<corv::kRelease>([&] { a1.v->_Ptr = a2.v; })) return NULL;
  }
  Py_RETURN_NONE;
}
