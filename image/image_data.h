// Image data arguments: the pData of Image_Create and ResetImage is a numpy array whose
// bytes become the image. The SDK copies them; before it is called the array's byte size
// is checked against what the SDK will read, so that no short array is read past its end.
#pragma once

#include "wrap.h"
#include "numpy_api.h"
#include "image_pixel_formats.h"

#include <cstdio>

namespace corv_img {

inline Corvantis::Exception sdk_error(int code, const char *func, const char *msg) {
  return Corvantis::Exception(__LINE__, __FILE__, func, msg, code);
}

class ImageDataArg {
 public:
  ImageDataArg() = default;
  ImageDataArg(const ImageDataArg &) = delete;
  ImageDataArg &operator=(const ImageDataArg &) = delete;
  ~ImageDataArg() { Py_XDECREF(ary_); }

  // Any object passes the overload check; the conversion refuses non-arrays.
  static bool check(PyObject *) { return true; }

  bool conv(PyObject *o, const char *) {
    if (!PyArray_Check(o)) {
      SWIG_Corv_RaiseException(sdk_error(Corvantis::CORVANTIS_ERR_INVALID_PARAMETER, "Corvantis_Image_Data",
                                         "Last argument is not a NumPy array."));
      return false;
    }
    // the SDK reads the bytes in memory order: other layouts are copied into it first
    ary_ = PyArray_GETCONTIGUOUS(reinterpret_cast<PyArrayObject *>(o));
    if (!ary_) return false;
    data_ = PyArray_DATA(ary_);
    nbytes_ = static_cast<size_t>(PyArray_NBYTES(ary_));
    return true;
  }

  void *data() const { return data_; }
  size_t nbytes() const { return nbytes_; }

  // Throws SDK error -1009 unless the array holds at least need bytes.
  void require(size_t need) const {
    if (nbytes_ >= need) return;
    char msg[160];
    std::snprintf(msg, sizeof msg, "The image data array holds %zu bytes; the image needs %zu.", nbytes_, need);
    throw sdk_error(Corvantis::CORVANTIS_ERR_INVALID_PARAMETER, "Corvantis_Image_Data", msg);
  }

 private:
  PyArrayObject *ary_ = nullptr;
  void *data_ = nullptr;
  size_t nbytes_ = 0;
};

// Bytes the SDK reads for width x height pixels of a format: rows of ceil(width * bpp / 8).
inline size_t image_bytes(size_t width, size_t height, int format) {
  if (format < 0 || format >= kPixelFormatCount)
    throw sdk_error(Corvantis::CORVANTIS_ERR_INVALID_PARAMETER, "Corvantis_Image_Data", "Unknown pixel format.");
  size_t bpp = kPixelFormats[format].bpp;
  if (width != 0 && bpp > SIZE_MAX / width)
    throw sdk_error(Corvantis::CORVANTIS_ERR_INVALID_PARAMETER, "Corvantis_Image_Data",
                    "The image dimensions are too large.");
  size_t row = (width * bpp + 7) / 8;
  if (height != 0 && row > SIZE_MAX / height)
    throw sdk_error(Corvantis::CORVANTIS_ERR_INVALID_PARAMETER, "Corvantis_Image_Data",
                    "The image dimensions are too large.");
  return row * height;
}

// The calls of the data forms, run with the interpreter lock released.
template <class I>
inline void reset_image(I *img, size_t w, size_t h, size_t ox, size_t oy, Corvantis::PixelFormatEnums f,
                        const ImageDataArg &d) {
  d.require(image_bytes(w, h, f));
  img->ResetImage(w, h, ox, oy, f, d.data());
}

template <class I>
inline void reset_image(I *img, size_t w, size_t h, size_t ox, size_t oy, Corvantis::PixelFormatEnums f,
                        const ImageDataArg &d, Corvantis::TLPayloadType t, size_t size) {
  // this form copies exactly size bytes of payload
  d.require(size);
  img->ResetImage(w, h, ox, oy, f, d.data(), t, size);
}

inline Corvantis::ImagePtr create_image(size_t w, size_t h, size_t ox, size_t oy, Corvantis::PixelFormatEnums f,
                                        const ImageDataArg &d) {
  d.require(image_bytes(w, h, f));
  return Corvantis::Image::Create(w, h, ox, oy, f, d.data());
}

inline Corvantis::ImagePtr create_image(size_t w, size_t h, size_t ox, size_t oy, Corvantis::PixelFormatEnums f,
                                        const ImageDataArg &d, Corvantis::TLPayloadType t, size_t size) {
  d.require(size);
  return Corvantis::Image::Create(w, h, ox, oy, f, d.data(), t, size);
}

}  // namespace corv_img
