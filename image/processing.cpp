// Hand-written wrapper of image lists: indexing (SDK failures become IndexError so that
// iteration stops).
#include "wrap.h"
#include "wrap_index.h"

#include <climits>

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
