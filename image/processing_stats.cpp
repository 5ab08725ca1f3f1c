// Channel statistics: IImage.CalculateChannelStatistics (and its handle forwarder) fills a
// ChannelStatistics record with one channel's figures and a numpy copy of its histogram.
#include "wrap.h"
#include "wrap_index.h"
#include "numpy_api.h"
#include "processing_stats.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// With the interpreter lock released: the SDK computes, the figures and a copy of the
// histogram come back. Then, with the lock: the record and its array.
PyObject *channel_statistics(Corvantis::IImage *(*image)(void *), void *self, int channel) {
  // The record is held by unique_ptr until the final line, so each early return frees it together
  // with any histogram already stored in it.
  auto rec = std::make_unique<ChannelStatistics>();
  std::vector<int> hist;
  bool alloc_failed = false;
  // Every SDK step, including reaching the image through image(self), runs inside corv::call, so
  // an SDK throw from an empty handle or from the computation ends here with NULL.
  if (!corv::call<corv::kDefault>([&] {
        Corvantis::IImage *img = image(self);
        Corvantis::ImageStatistics stats;
        auto ch = static_cast<Corvantis::StatisticsChannel>(channel);
        // Only the requested channel is switched on, so the SDK computes figures for that one
        // channel and GetStatistics reads back just those.
        stats.SetChannelStatus(ch, true);
        img->CalculateStatistics(stats);
        int *h = nullptr;
        stats.GetStatistics(ch, &rec->range_min, &rec->range_max, &rec->pixel_value_min, &rec->pixel_value_max,
                            &rec->num_pixel_values, &rec->pixel_value_mean, &h);
        // h points into stats, which ends with this lambda, so the histogram has to be copied into
        // hist before the lambda returns.
        try {
          // A null histogram pointer gives an empty copy; otherwise num_pixel_values entries are
          // copied, e.g. 256 entries become a 256-long vector.
          hist.assign(h, h + (h ? rec->num_pixel_values : 0));
        } catch (std::bad_alloc &) {
          // The allocation failure is only flagged here and is reported after the call as an SDK
          // out-of-memory error.
          alloc_failed = true;
        }
      }))
    return NULL;
  if (alloc_failed) {
    SWIG_Corv_RaiseException(Corvantis::Exception(__LINE__, __FILE__, "ChannelStatistics",
                                                  "Unable to allocate memory.", Corvantis::CORVANTIS_ERR_OUT_OF_MEMORY));
    return NULL;
  }
  // The channel is stored only after the SDK call succeeded; a failed call never yields a record.
  rec->channel = channel;
  npy_intp n = static_cast<npy_intp>(hist.size());
  // One int32 element per histogram entry; an empty histogram gives a zero-length array, and the
  // copy below is skipped.
  PyObject *arr = PyArray_SimpleNew(1, &n, NPY_INT32);
  if (!arr) {
    // numpy's own error is cleared so the caller sees the same SDK out-of-memory error as for a
    // failed vector copy.
    PyErr_Clear();
    SWIG_Corv_RaiseException(Corvantis::Exception(__LINE__, __FILE__, "ChannelStatistics",
                                                  "Unable to allocate memory.", Corvantis::CORVANTIS_ERR_OUT_OF_MEMORY));
    return NULL;
  }
  if (n) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(arr)), hist.data(), hist.size() * sizeof(int));
  // The record takes over the array's new reference; its destructor drops it.
  rec->histogram = arr;
  // Ownership passes to the Python object, which deletes the record when the object is collected.
  return SWIG_Python_NewPointerObj(rec.release(), SWIGTYPE_p_ChannelStatistics, SWIG_POINTER_OWN);
}

// Direct form: self is already the image pointer.
Corvantis::IImage *as_image(void *p) { return static_cast<Corvantis::IImage *>(p); }

// Handle form: self is the wrapped handle, dereferenced only inside the guarded call.
Corvantis::IImage *through_handle(void *p) {
  // an empty handle throws the SDK's own error
  return static_cast<Corvantis::BasePtr<Corvantis::IImage, Corvantis::IImage> *>(p)->operator->();
}

}  // namespace

PyObject *_wrap_IImage_CalculateChannelStatistics(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "IImage_CalculateChannelStatistics", 2, 2, o)) return NULL;
  corv::Ref<Corvantis::IImage> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__IImage,
               "in method 'IImage_CalculateChannelStatistics', argument 1 of type 'Corvantis::IImage *'",
               "invalid null reference in method 'IImage_CalculateChannelStatistics', argument 1 of type "
               "'Corvantis::IImage *'"))
    return NULL;
  corv::Val<int> a2;
  if (!a2.conv(o[1], "in method 'IImage_CalculateChannelStatistics', argument 2 of type 'int'")) return NULL;
  // The image form and the handle form differ only in how the image pointer is reached from self.
  return channel_statistics(as_image, a1.p, a2.v);
}

PyObject *_wrap__SWIG_ImgPtr_CalculateChannelStatistics(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "_SWIG_ImgPtr_CalculateChannelStatistics", 2, 2, o)) return NULL;
  corv::Ref<Corvantis::BasePtr<Corvantis::IImage, Corvantis::IImage>> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__IImage_Corvantis__IImage_t,
               "in method '_SWIG_ImgPtr_CalculateChannelStatistics', argument 1 of type "
               "'Corvantis::BasePtr< IImage > *'",
               "invalid null reference in method '_SWIG_ImgPtr_CalculateChannelStatistics', argument 1 of type "
               "'Corvantis::BasePtr< IImage > *'"))
    return NULL;
  corv::Val<int> a2;
  if (!a2.conv(o[1], "in method '_SWIG_ImgPtr_CalculateChannelStatistics', argument 2 of type 'int'")) return NULL;
  return channel_statistics(through_handle, a1.p, a2.v);
}

// Takes types that no function of the module produces: it can only fail.
PyObject *_wrap_new_ChannelStatistics(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "new_ChannelStatistics", 2, 2, o)) return NULL;
  void *image = nullptr;
  // Argument 1 is checked against the unqualified IImage descriptor, not the Corvantis one that
  // the other wrappers use.
  int r = SWIG_ConvertPtr(o[0], &image, SWIGTYPE_p_IImage, 0);
  if (!SWIG_IsOK(r)) return corv::arg_error(r, "in method 'new_ChannelStatistics', argument 1 of type 'IImage *'"), nullptr;
  void *vp = nullptr;
  r = SWIG_ConvertPtr(o[1], &vp, SWIGTYPE_p_StatisticsChannel, 0);
  if (!SWIG_IsOK(r))
    return corv::arg_error(r, "in method 'new_ChannelStatistics', argument 2 of type 'StatisticsChannel'"), nullptr;
  if (!vp)
    return corv::null_ref(
               "invalid null reference in method 'new_ChannelStatistics', argument 2 of type 'StatisticsChannel'"),
           nullptr;
  // a wrapped StatisticsChannel cannot exist; should one appear, refuse the image anyway
  return corv::arg_error(SWIG_TypeError, "in method 'new_ChannelStatistics', argument 1 of type 'IImage *'"),
         nullptr;
}

PyObject *_wrap_ChannelStatistics_histogram_get(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<ChannelStatistics> a1;
  if (!a1.conv(args, SWIGTYPE_p_ChannelStatistics,
               "in method 'ChannelStatistics_histogram_get', argument 1 of type 'ChannelStatistics *'",
               "invalid null reference in method 'ChannelStatistics_histogram_get', argument 1 of type "
               "'ChannelStatistics *'"))
    return NULL;
  // The stored object itself is returned with a new reference, not a copy, so changes to it show
  // in the record; a missing histogram reads as None.
  PyObject *h = a1.v().histogram ? a1.v().histogram : Py_None;
  Py_INCREF(h);
  return h;
}

PyObject *_wrap_ChannelStatistics_histogram_set(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "ChannelStatistics_histogram_set", 2, 2, o)) return NULL;
  // Ptr, unlike Ref, accepts a null self, which turns the setter into a no-op below.
  corv::Ptr<ChannelStatistics> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_ChannelStatistics,
               "in method 'ChannelStatistics_histogram_set', argument 1 of type 'ChannelStatistics *'"))
    return NULL;
  if (a1.v) {
    PyObject *old = a1.v->histogram;
    // The new value is referenced before the old one is released, so assigning the object the
    // record already holds cannot free it in between. Any object is stored; nothing checks that it
    // is an array.
    Py_INCREF(o[1]);
    a1.v->histogram = o[1];
    Py_XDECREF(old);
  }
  Py_RETURN_NONE;
}
