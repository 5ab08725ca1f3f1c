// Pixel data as numpy arrays: GetNDArray (shaped by the pixel format) and GetData (flat),
// on images and through image handles. Each call makes one copy of the image data into a
// new read-only array that owns it; later changes to the image do not reach the array.
#include "wrap.h"
#include "wrap_index.h"
#include "numpy_api.h"
#include "image/image_data.h"

#include <cstring>

namespace {

using Corvantis::IImage;
using ImageHandle = Corvantis::BasePtr<Corvantis::IImage, Corvantis::IImage>;

// Function names reported in the SDK errors raised below.
const char *const kNDArray = "Corvantis_IImage_GetNDArray";
const char *const kGetData = "Corvantis_IImage_GetData__SWIG_1";

// numpy element types by pixel integer type, for GetNDArray (-1: refused) and GetData.
int ndarray_type(int intType) {
  // Maps the pixel integer type to a numpy element type. UINT10, UINT12 and UINT14 all become
  // uint16 elements, which nd_array treats as 2 bytes each; every other type returns -1.
  switch (intType) {
    case Corvantis::CORVANTIS_INT_TYPE_UINT8:
      return NPY_UINT8;
    case Corvantis::CORVANTIS_INT_TYPE_INT8:
      return NPY_INT8;
    case Corvantis::CORVANTIS_INT_TYPE_UINT10:
    case Corvantis::CORVANTIS_INT_TYPE_UINT12:
    case Corvantis::CORVANTIS_INT_TYPE_UINT14:
    case Corvantis::CORVANTIS_INT_TYPE_UINT16:
      return NPY_UINT16;
    default:
      return -1;
  }
}

// FLOAT32 is added for the flat form. Types that ndarray_type refuses fall back to uint8, so
// GetData still returns the raw bytes.
int data_type(int intType) {
  if (intType == Corvantis::CORVANTIS_INT_TYPE_FLOAT32) return NPY_FLOAT32;
  int t = ndarray_type(intType);
  return t < 0 ? NPY_UINT8 : t;
}

// Values read from the image in one corv::call, then used after it returns.
struct Snapshot {
  int format = 0;
  int intType = 0;
  size_t width = 0, height = 0, channels = 0, stride = 0, size = 0;
  const void *data = nullptr;
};

void raise_sdk(int code, const char *func, const char *msg) {
  SWIG_Corv_RaiseException(corv_img::sdk_error(code, func, msg));
}

// A new array of n bytes reinterpreted as the given shape, filled from src. numpy owns the
// memory; the result is read-only.
PyObject *copy_array(int typenum, int nd, npy_intp *dims, npy_intp *strides, const void *src, size_t n,
                     const char *func) {
  npy_intp len = static_cast<npy_intp>(n);
  // The copy goes into a flat uint8 base array of exactly n bytes; the typed, shaped array below
  // is a view onto it.
  PyObject *base = PyArray_SimpleNew(1, &len, NPY_UINT8);
  if (!base) {
    PyErr_Clear();
    raise_sdk(Corvantis::CORVANTIS_ERR_OUT_OF_MEMORY, func, "Unable to allocate memory.");
    return NULL;
  }
  PyArrayObject *b = reinterpret_cast<PyArrayObject *>(base);
  if (n) std::memcpy(PyArray_DATA(b), src, n);
  // The base is made read-only as well, so writing through it cannot alter the view.
  PyArray_CLEARFLAGS(b, NPY_ARRAY_WRITEABLE);
  PyArray_Descr *descr = PyArray_DescrFromType(typenum);
  if (!descr) {
    Py_DECREF(base);
    return NULL;
  }
  // flags 0: not writeable; numpy derives contiguity and alignment from the strides
  PyObject *view = PyArray_NewFromDescr(&PyArray_Type, descr, nd, dims, strides, PyArray_DATA(b), 0, NULL);
  if (!view) {
    Py_DECREF(base);
    return NULL;
  }
  // PyArray_SetBaseObject takes over the reference to base even when it fails, so only the view is
  // released here.
  if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject *>(view), base) < 0) {
    Py_DECREF(view);
    return NULL;
  }
  return view;
}

template <class Get> PyObject *nd_array(Get get) {
  Snapshot s;
  // All getters run in one corv::call, so any SDK throw or failure among them returns NULL before
  // a partial snapshot is used.
  bool ok = corv::call<corv::kDefault>([&] {
    IImage *img = get();
    s.format = img->GetPixelFormat();
    // The format is bounds-checked before indexing kPixelFormats; a format without array support
    // is refused.
    if (s.format < 0 || s.format >= corv_img::kPixelFormatCount || !corv_img::kPixelFormats[s.format].array)
      throw corv_img::sdk_error(Corvantis::CORVANTIS_ERR_NOT_IMPLEMENTED, kNDArray,
                                "The current pixel format is not supported. Please convert the image to a "
                                "supported format.");
    s.intType = img->GetPixelFormatIntType();
    if (ndarray_type(s.intType) < 0)
      throw corv_img::sdk_error(Corvantis::CORVANTIS_ERR_NOT_IMPLEMENTED, kNDArray,
                                "Packed image formats are not supported in this function. Please convert the "
                                "image to a supported format.");
    s.height = img->GetHeight();
    s.width = img->GetWidth();
    s.channels = img->GetNumChannels();
    s.stride = img->GetStride();
    s.size = img->GetImageSize();
    s.data = img->GetData();
  });
  if (!ok) return NULL;
  int typenum = ndarray_type(s.intType);
  // Element size: 1 for the two byte types, 2 for every uint16 mapping.
  size_t esize = typenum == NPY_UINT8 || typenum == NPY_INT8 ? 1 : 2;
  // the shape must lie inside the copied bytes
  if (s.width && s.height) {
    size_t row = s.width * s.channels * esize;
    // Example: width 640, height 480, 1 channel, uint16 gives row = 1280. It needs stride >= 1280
    // and size >= stride * 479 + 1280; with stride 1280 that is 614400 bytes.
    if (s.channels == 0 || s.stride < row || !s.data || s.size < s.stride * (s.height - 1) + row) {
      raise_sdk(Corvantis::CORVANTIS_ERR_INVALID_BUFFER, kNDArray,
                "The image data is smaller than its geometry.");
      return NULL;
    }
  }
  npy_intp dims[3] = {static_cast<npy_intp>(s.height), static_cast<npy_intp>(s.width),
                      static_cast<npy_intp>(s.channels)};
  // Rows advance by the image stride, which may include padding; pixels advance by channels *
  // esize, and channels by esize.
  npy_intp strides[3] = {static_cast<npy_intp>(s.stride), static_cast<npy_intp>(s.channels * esize),
                         static_cast<npy_intp>(esize)};
  // A single channel gives a 2-D array; the third dim and stride are then ignored. With null data,
  // zero bytes are copied.
  return copy_array(typenum, s.channels > 1 ? 3 : 2, dims, strides, s.data, s.data ? s.size : 0, kNDArray);
}

// No geometry check here: the view is just the copied bytes as a 1-D array.
template <class Get> PyObject *flat_array(Get get) {
  Snapshot s;
  bool ok = corv::call<corv::kDefault>([&] {
    IImage *img = get();
    s.intType = img->GetPixelFormatIntType();
    s.size = img->GetImageSize();
    s.data = img->GetData();
  });
  if (!ok) return NULL;
  int typenum = data_type(s.intType);
  // Element size: 1 for the byte types, 2 for uint16, and 4 for float32.
  size_t esize = typenum == NPY_UINT8 || typenum == NPY_INT8 ? 1 : typenum == NPY_UINT16 ? 2 : 4;
  size_t n = s.data ? s.size : 0;
  // Integer division drops a partial element. For example, 1001 bytes of float32 give 250
  // elements; the last byte is copied but lies outside the view.
  npy_intp dims[1] = {static_cast<npy_intp>(n / esize)};
  npy_intp strides[1] = {static_cast<npy_intp>(esize)};
  return copy_array(typenum, 1, dims, strides, s.data, n, kGetData);
}

// GetData has a second, raw-pointer native form; Python always reaches the array form.
bool unpack_get_data(PyObject *args, const char *name, const char *protos, PyObject **self,
                     swig_type_info *ty) {
  PyObject *o[1] = {nullptr};
  // argc == 2 below means exactly one argument, because of the unpack function's count-plus-one
  // return.
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, name, 0, 1, o);
  void *vp = nullptr;
  // Only the type is tested here; the null-reference check happens in the caller's Ref conversion.
  if (argc == 2 && SWIG_IsOK(SWIG_ConvertPtr(o[0], &vp, ty, 0))) {
    *self = o[0];
    return true;
  }
  SWIG_Python_RaiseOrModifyTypeError(protos);
  return false;
}

}  // namespace

PyObject *_wrap_IImage_GetNDArray(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<IImage> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__IImage,
               "in method 'IImage_GetNDArray', argument 1 of type 'Corvantis::IImage *'",
               "invalid null reference in method 'IImage_GetNDArray', argument 1 of type 'Corvantis::IImage *'"))
    return NULL;
  // The lambda runs inside nd_array's corv::call, so reading the image happens under its error
  // handling.
  return nd_array([&] { return a1.p; });
}

PyObject *_wrap__SWIG_ImgPtr_GetNDArray(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<ImageHandle> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__IImage_Corvantis__IImage_t,
               "in method '_SWIG_ImgPtr_GetNDArray', argument 1 of type 'Corvantis::BasePtr< IImage > *'",
               "invalid null reference in method '_SWIG_ImgPtr_GetNDArray', argument 1 of type "
               "'Corvantis::BasePtr< IImage > *'"))
    return NULL;
  // The handle's operator-> is called inside corv::call, so whatever it throws becomes a Python
  // error.
  return nd_array([&] { return a1.p->operator->(); });
}

PyObject *_wrap_IImage_GetData(PyObject *, PyObject *args) {
  PyObject *self = nullptr;
  if (!unpack_get_data(args, "IImage_GetData",
                       "Wrong number or type of arguments for overloaded function 'IImage_GetData'.\n"
                       "  Possible C/C++ prototypes are:\n"
                       "    Corvantis::IImage::GetData() const\n"
                       "    Corvantis::IImage::GetData()\n",
                       &self, SWIGTYPE_p_Corvantis__IImage))
    return NULL;
  // self is converted a second time, now with error messages and the null check, after
  // unpack_get_data's silent type test.
  corv::Ref<IImage> a1;
  if (!a1.conv(self, SWIGTYPE_p_Corvantis__IImage,
               "in method 'IImage_GetData', argument 1 of type 'Corvantis::IImage *'",
               "invalid null reference in method 'IImage_GetData', argument 1 of type 'Corvantis::IImage *'"))
    return NULL;
  // GetData always takes the flat copy path; the raw-pointer native form is never reached from
  // Python.
  return flat_array([&] { return a1.p; });
}

PyObject *_wrap__SWIG_ImgPtr_GetData(PyObject *, PyObject *args) {
  PyObject *self = nullptr;
  if (!unpack_get_data(args, "_SWIG_ImgPtr_GetData",
                       "Wrong number or type of arguments for overloaded function '_SWIG_ImgPtr_GetData'.\n"
                       "  Possible C/C++ prototypes are:\n"
                       "    Corvantis::IImage::GetData() const\n"
                       "    Corvantis::IImage::GetData()\n",
                       &self, SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__IImage_Corvantis__IImage_t))
    return NULL;
  corv::Ref<ImageHandle> a1;
  if (!a1.conv(self, SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__IImage_Corvantis__IImage_t,
               "in method '_SWIG_ImgPtr_GetData', argument 1 of type 'Corvantis::BasePtr< IImage > *'",
               "invalid null reference in method '_SWIG_ImgPtr_GetData', argument 1 of type "
               "'Corvantis::BasePtr< IImage > *'"))
    return NULL;
  // Same flat copy as IImage_GetData, with the image reached through the handle's operator->.
  return flat_array([&] { return a1.p->operator->(); });
}
