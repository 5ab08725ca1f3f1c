// Hand-written wrappers of the system family: list indexing that reports IndexError and the
// delete functions of SDK-owned objects (the system and its interfaces are never Python's
// to free).
#include "wrap.h"
#include "wrap_index.h"

#include <optional>

namespace {

// operator[] of a list: any SDK failure is an IndexError.
template <class List, class Handle>
PyObject *get_item(PyObject *args, const char *name, swig_type_info *self_ty, const char *self_msg,
                   const char *self_null, const char *index_msg, swig_type_info *result_ty) {
  // Unpacks exactly two arguments, the list and the index; any other count fails here before the
  // list is touched.
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, name, 2, 2, o)) return NULL;
  corv::Ref<List> a1;
  // The list is taken by reference, so a null pointer is refused with the null-reference message
  // instead of reaching operator[].
  if (!a1.conv(o[0], self_ty, self_msg, self_null)) return NULL;
  corv::Val<size_t, unsigned long> a2;
  if (!a2.conv(o[1], index_msg)) return NULL;
  // Stays empty until operator[] returns, so the handle is copied out only on success; the lambda
  // fills it and out_of_range by reference.
  std::optional<Handle> r;
  bool out_of_range = false;
  if (!corv::call<corv::kDefault>([&] {
        try {
          r.emplace((*a1.p)[static_cast<unsigned int>(a2.v)]);
        } catch (Corvantis::Exception &) {
          // Every Corvantis::Exception from indexing is treated as out of range, whatever its
          // code, and catching it inside the lambda keeps it from reaching corv::call.
          out_of_range = true;
        }
      }))
    return NULL;
  // Tested after corv::call, so a failure that corv::call reports returns NULL first; an SDK error
  // then becomes IndexError, the exception Python raises for a built-in list.
  if (out_of_range) {
    PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    return NULL;
  }
  // The result is a heap copy of the handle, and SWIG_POINTER_OWN makes the new Python object
  // responsible for deleting it.
  return SWIG_Python_NewPointerObj(new Handle(*r), result_ty, SWIG_POINTER_OWN);
}

// The object belongs to the SDK unless Python owns it: only an owned one is deleted.
template <class T> PyObject *delete_owned(PyObject *args, swig_type_info *ty, const char *msg) {
  if (!args) return NULL;
  void *vp = nullptr;
  int own = 0;
  // SWIG_POINTER_DISOWN asks SWIG to take ownership from the Python object; own reports whether
  // that object held it, which decides below between deleting and refusing.
  int r = SWIG_Python_ConvertPtrAndOwn(args, &vp, ty, SWIG_POINTER_DISOWN, &own);
  if (!SWIG_IsOK(r)) {
    SWIG_Error(SWIG_ArgError(r), msg);
    return NULL;
  }
  // A non-null pointer that the Python side does not own is refused with ValueError and left
  // alive.
  if (vp && !(own & SWIG_POINTER_OWN)) {
    // a camera, interface or system reached through a handle belongs to the SDK
    const char *name = std::strchr(msg, '\'');
    std::string fn = name ? std::string(name + 1, std::strcspn(name + 1, "'")) : std::string();
    PyErr_Format(PyExc_ValueError, "in method '%s', argument 1 does not own its object: "
                 "it is borrowed and freed by its owner", fn.c_str());
    return NULL;
  }
  // A null pointer deletes nothing and still returns None.
  if (vp) {
    // The destructor runs inside corv::call, and forget_pointer is reached only when corv::call
    // reports success.
    if (!corv::call<corv::kDefault>([&] { delete static_cast<T *>(vp); })) return NULL;
    corv::forget_pointer(args, ty);
  }
  Py_RETURN_NONE;
}

}  // namespace

// Indexing an ICameraList yields a new, Python-owned CameraPtr; the strings only fill SWIG's error
// messages.
PyObject *_wrap_ICameraList___getitem__(PyObject *, PyObject *args) {
  return get_item<Corvantis::ICameraList, Corvantis::CameraPtr>(
      args, "ICameraList___getitem__", SWIGTYPE_p_Corvantis__ICameraList,
      "in method 'ICameraList___getitem__', argument 1 of type 'Corvantis::ICameraList const *'",
      "invalid null reference in method 'ICameraList___getitem__', argument 1 of type 'Corvantis::ICameraList const *'",
      "in method 'ICameraList___getitem__', argument 2 of type 'size_t'", SWIGTYPE_p_Corvantis__CameraPtr);
}

// The same for an IInterfaceList, yielding a Python-owned InterfacePtr.
PyObject *_wrap_IInterfaceList___getitem__(PyObject *, PyObject *args) {
  return get_item<Corvantis::IInterfaceList, Corvantis::InterfacePtr>(
      args, "IInterfaceList___getitem__", SWIGTYPE_p_Corvantis__IInterfaceList,
      "in method 'IInterfaceList___getitem__', argument 1 of type 'Corvantis::IInterfaceList const *'",
      "invalid null reference in method 'IInterfaceList___getitem__', argument 1 of type "
      "'Corvantis::IInterfaceList const *'",
      "in method 'IInterfaceList___getitem__', argument 2 of type 'size_t'", SWIGTYPE_p_Corvantis__InterfacePtr);
}

// The delete wrappers differ only in type, descriptor and message; each frees the object only when
// Python owns it.
PyObject *_wrap_delete_System(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::System>(args, SWIGTYPE_p_Corvantis__System,
                                         "in method 'delete_System', argument 1 of type 'Corvantis::System *'");
}

PyObject *_wrap_delete_ISystem(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::ISystem>(args, SWIGTYPE_p_Corvantis__ISystem,
                                          "in method 'delete_ISystem', argument 1 of type 'Corvantis::ISystem *'");
}

PyObject *_wrap_delete_IInterface(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::IInterface>(
      args, SWIGTYPE_p_Corvantis__IInterface, "in method 'delete_IInterface', argument 1 of type 'Corvantis::IInterface *'");
}

PyObject *_wrap_delete_ICameraBase(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::ICameraBase>(
      args, SWIGTYPE_p_Corvantis__ICameraBase, "in method 'delete_ICameraBase', argument 1 of type 'Corvantis::ICameraBase *'");
}

PyObject *_wrap_delete_CameraBase(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::CameraBase>(
      args, SWIGTYPE_p_Corvantis__CameraBase, "in method 'delete_CameraBase', argument 1 of type 'Corvantis::CameraBase *'");
}

PyObject *_wrap_delete_Camera(PyObject *, PyObject *args) {
  return delete_owned<Corvantis::Camera>(args, SWIGTYPE_p_Corvantis__Camera,
                                         "in method 'delete_Camera', argument 1 of type 'Corvantis::Camera *'");
}
