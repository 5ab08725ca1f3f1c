// GetChunkData of images: the chunk data is a view into its image. Through an image handle
// the result keeps a copy of that handle (attribute _image), so the image cannot go while the
// view is alive; once the image is released, the SDK refuses every read of the view.
#include "wrap.h"
#include "wrap_index.h"

namespace {

PyObject *borrowed_chunks(const Corvantis::ChunkData *r) {
  return SWIG_Python_NewPointerObj(const_cast<Corvantis::ChunkData *>(r), SWIGTYPE_p_Corvantis__ChunkData, 0);
}

}  // namespace

PyObject *_wrap_IImage_GetChunkData(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<Corvantis::IImage> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__IImage,
               "in method 'IImage_GetChunkData', argument 1 of type 'Corvantis::IImage const *'",
               "invalid null reference in method 'IImage_GetChunkData', argument 1 of type "
               "'Corvantis::IImage const *'"))
    return NULL;
  const Corvantis::ChunkData *r = nullptr;
  if (!corv::call<corv::kRelease | corv::kTranslate>([&] { r = &a1.p->GetChunkData(); })) return NULL;
  return borrowed_chunks(r);
}

PyObject *_wrap__SWIG_ImgPtr_GetChunkData(PyObject *, PyObject *args) {
  if (!args) return NULL;
  using Handle = Corvantis::BasePtr<Corvantis::IImage, Corvantis::IImage>;
  corv::Ref<Handle> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__IImage_Corvantis__IImage_t,
               "in method '_SWIG_ImgPtr_GetChunkData', argument 1 of type 'Corvantis::BasePtr< IImage > const *'",
               "invalid null reference in method '_SWIG_ImgPtr_GetChunkData', argument 1 of type "
               "'Corvantis::BasePtr< IImage > const *'"))
    return NULL;
  const Corvantis::ChunkData *r = nullptr;
  Corvantis::ImagePtr *keep = nullptr;
  if (!corv::call<corv::kRelease | corv::kTranslate>([&] {
        r = &a1.p->operator->()->GetChunkData();
        keep = new Corvantis::ImagePtr();
        static_cast<Handle &>(*keep) = *a1.p;
      })) {
    delete keep;
    return NULL;
  }
  PyObject *image = SWIG_Python_NewPointerObj(keep, SWIGTYPE_p_Corvantis__ImagePtr, SWIG_POINTER_OWN);
  if (!image) return NULL;
  PyObject *res = borrowed_chunks(r);
  if (res && PyObject_SetAttrString(res, "_image", image) < 0) Py_CLEAR(res);
  Py_DECREF(image);
  return res;
}
