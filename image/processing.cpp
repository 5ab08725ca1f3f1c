// Hand-written wrappers of image lists, the image processor and the point cloud: the
// constructors whose first argument is the optional Python self, list indexing (SDK
// failures become IndexError so that iteration stops) and the protected point storage.
#include "wrap.h"
#include "wrap_index.h"

#include <climits>

namespace {

// new_<Class>(_self) and new_<Class>(_self, other). Python subclasses are backed by plain
// objects until their overrides can be reached from the SDK; the object is the same.
template <class C>
PyObject *new_value(PyObject *args, const char *name, swig_type_info *ty, const char *overload_msg) {
  PyObject *o[2] = {};
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, name, 0, 2, o);
  if (argc) {
    --argc;
    if (argc == 1) {
      C *r = nullptr;
      if (!corv::call<corv::kDefault>([&] { r = new C(); })) return NULL;
      return SWIG_Python_NewPointerObj(r, ty, SWIG_POINTER_NEW);
    }
    if (argc == 2 && corv::Ref<C>::check(o[1], ty)) {
      corv::Ref<C> other;
      if (!other.conv(o[1], ty, "", "")) return NULL;
      C *r = nullptr;
      if (!corv::call<corv::kDefault>([&] { r = new C(other.v()); })) return NULL;
      return SWIG_Python_NewPointerObj(r, ty, SWIG_POINTER_NEW);
    }
  }
  SWIG_Python_RaiseOrModifyTypeError(overload_msg);
  return NULL;
}

}  // namespace

PyObject *_wrap_new_ImageList(PyObject *, PyObject *args) {
  return new_value<Corvantis::ImageList>(
      args, "new_ImageList", SWIGTYPE_p_Corvantis__ImageList,
      "Wrong number or type of arguments for overloaded function 'new_ImageList'.\n"
      "  Possible C/C++ prototypes are:\n"
      "    Corvantis::ImageList::ImageList()\n"
      "    Corvantis::ImageList::ImageList(PyObject *,Corvantis::ImageList const &)\n");
}

PyObject *_wrap_new_ImageProcessor(PyObject *, PyObject *args) {
  return new_value<Corvantis::ImageProcessor>(
      args, "new_ImageProcessor", SWIGTYPE_p_Corvantis__ImageProcessor,
      "Wrong number or type of arguments for overloaded function 'new_ImageProcessor'.\n"
      "  Possible C/C++ prototypes are:\n"
      "    Corvantis::ImageProcessor::ImageProcessor()\n"
      "    Corvantis::ImageProcessor::ImageProcessor(PyObject *,Corvantis::ImageProcessor const &)\n");
}

PyObject *_wrap_new_PointCloud(PyObject *, PyObject *args) {
  if (!args) return NULL;
  Corvantis::PointCloud *r = nullptr;
  if (!corv::call<corv::kDefault>([&] { r = new Corvantis::PointCloud(); })) return NULL;
  return SWIG_Python_NewPointerObj(r, SWIGTYPE_p_Corvantis__PointCloud, SWIG_POINTER_NEW);
}

// The point storage is protected: only a subclass's own override may reach it.
PyObject *_wrap_PointCloud_GetPointCloudData(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<Corvantis::PointCloud> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__PointCloud,
               "in method 'PointCloud_GetPointCloudData', argument 1 of type 'Corvantis::PointCloud const *'",
               "invalid null reference in method 'PointCloud_GetPointCloudData', argument 1 of type "
               "'Corvantis::PointCloud const *'"))
    return NULL;
  PyErr_SetString(PyExc_RuntimeError, "accessing protected member GetPointCloudData");
  return NULL;
}

// Indexes past the end, and indexes that do not fit the SDK's 32-bit index (which would
// otherwise wrap round to a valid one), are IndexError.
PyObject *_wrap_IImageList___getitem__(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "IImageList___getitem__", 2, 2, o)) return NULL;
  corv::Ref<Corvantis::IImageList> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__IImageList,
               "in method 'IImageList___getitem__', argument 1 of type 'Corvantis::IImageList const *'",
               "invalid null reference in method 'IImageList___getitem__', argument 1 of type "
               "'Corvantis::IImageList const *'"))
    return NULL;
  corv::Val<size_t, unsigned long> a2;
  if (!a2.conv(o[1], "in method 'IImageList___getitem__', argument 2 of type 'size_t'")) return NULL;
  if (a2.v > UINT_MAX) {
    PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    return NULL;
  }
  Corvantis::ImagePtr *r = nullptr;
  bool out_of_range = false;
  if (!corv::call<corv::kRelease>([&] {
        try {
          r = new Corvantis::ImagePtr(a1.v()[static_cast<unsigned int>(a2.v)]);
        } catch (Corvantis::Exception &) {
          out_of_range = true;
        }
      }))
    return NULL;
  if (out_of_range) {
    PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    return NULL;
  }
  return SWIG_Python_NewPointerObj(r, SWIGTYPE_p_Corvantis__ImagePtr, SWIG_POINTER_OWN);
}
