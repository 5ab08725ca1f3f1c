// Hand-written wrappers of the event handlers.
#include "wrap.h"
#include "wrap_index.h"
#include "numpy_api.h"

#include <cstring>

// The payload as a new uint8 array owning a copy (valid after the next event).
PyObject *_wrap_EventHandler_GetEventPayloadData(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<Corvantis::EventHandler> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__EventHandler,
               "in method 'EventHandler_GetEventPayloadData', argument 1 of type 'Corvantis::EventHandler *'",
               "invalid null reference in method 'EventHandler_GetEventPayloadData', argument 1 of type "
               "'Corvantis::EventHandler *'"))
    return NULL;
  size_t size = 0;
  const void *data = nullptr;
  std::string copy;
  // size, pointer and copy in one step: another event cannot change the payload between them
  if (!corv::call<corv::kDefault>([&] {
        size = a1.p->GetEventPayloadDataSize();
        data = a1.p->GetEventPayloadData();
        if (size && data) copy.assign(static_cast<const char *>(data), size);
      }))
    return NULL;
  npy_intp dims[1] = {static_cast<npy_intp>(copy.size())};
  PyObject *array = PyArray_SimpleNew(1, dims, NPY_UBYTE);
  if (!array) {
    PyErr_Clear();
    SWIG_Corv_RaiseException(Corvantis::Exception(__LINE__, __FILE__, "Corvantis_EventHandler_GetEventPayloadData",
                                                  "Unable to allocate memory.", Corvantis::CORVANTIS_ERR_OUT_OF_MEMORY));
    return NULL;
  }
  if (!copy.empty())
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(array)), copy.data(), copy.size());
  return array;
}
