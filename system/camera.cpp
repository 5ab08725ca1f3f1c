// Hand-written camera wrappers: 32-bit register access (ReadPort, WritePort) and user
// buffers (SetUserBuffers), on the camera interfaces and through the camera handle.
#include "wrap.h"
#include "wrap_index.h"

#include <cstring>

namespace {

using CameraHandle = Corvantis::BasePtr<Corvantis::Camera, Corvantis::ICameraBase>;

// The camera behind self: the object itself, or the handle's pointee (operator-> throws the
// SDK's error for an empty handle).
template <class Self> struct Target;
// The plain interface and the class are already the camera, so get returns the pointer unchanged.
template <> struct Target<Corvantis::ICameraBase> {
  static Corvantis::ICameraBase *get(Corvantis::ICameraBase *p) { return p; }
};
template <> struct Target<Corvantis::CameraBase> {
  static Corvantis::CameraBase *get(Corvantis::CameraBase *p) { return p; }
};
// get is evaluated inside the lambdas handed to corv::call, never before it, so the empty-handle
// error arises within the call rather than during argument conversion.
template <> struct Target<CameraHandle> {
  static Corvantis::Camera *get(CameraHandle *p) { return p->operator->(); }
};

// Argument 1 of a wrapper: its SWIG type, the message for a wrong type and the message for a null
// reference, as built by CORV_SELF.
struct SelfInfo {
  swig_type_info *ty;
  const char *msg;
  const char *null_msg;
};

template <class Self>
PyObject *read_port(PyObject *args, const char *name, const SelfInfo &self, const char *addr_msg) {
  PyObject *o[2];
  // Exactly two items, the object and the address; any other count returns NULL with the error
  // SWIG set.
  if (!SWIG_Python_UnpackTuple(args, name, 2, 2, o)) return NULL;
  corv::Ref<Self> a1;
  if (!a1.conv(o[0], self.ty, self.msg, self.null_msg)) return NULL;
  corv::Val<uint64_t, unsigned long long> a2;
  if (!a2.conv(o[1], addr_msg)) return NULL;
  uint32_t value = 0;
  // sizeof value is 4, so exactly one 32-bit register is read at the 64-bit address.
  if (!corv::call<corv::kDefault>([&] { Target<Self>::get(a1.p)->ReadPort(a2.v, &value, sizeof value); }))
    return NULL;
  // unsigned long holds every uint32_t, so 0xFFFFFFFF comes back as 4294967295, never negative.
  return PyLong_FromUnsignedLong(value);
}

template <class Self>
PyObject *write_port(PyObject *args, const char *name, const SelfInfo &self, const char *addr_msg,
                     const char *value_msg) {
  PyObject *o[3];
  // Three items: object, address and value.
  if (!SWIG_Python_UnpackTuple(args, name, 3, 3, o)) return NULL;
  corv::Ref<Self> a1;
  if (!a1.conv(o[0], self.ty, self.msg, self.null_msg)) return NULL;
  corv::Val<uint64_t, unsigned long long> a2;
  if (!a2.conv(o[1], addr_msg)) return NULL;
  corv::Val<uint32_t, unsigned int> a3;
  if (!a3.conv(o[2], value_msg)) return NULL;
  // WritePort takes a pointer and a size, so the value is copied to a local whose address can be
  // passed; sizeof value again makes it 4 bytes.
  uint32_t value = a3.v;
  if (!corv::call<corv::kDefault>([&] { Target<Self>::get(a1.p)->WritePort(a2.v, &value, sizeof value); }))
    return NULL;
  Py_RETURN_NONE;
}

// SetUserBuffers(pMemBuffers, totalSize) or (ppMemBuffers, bufferCount, bufferSize). The
// pointers are taken as they are: the caller vouches for the memory and its lifetime.
template <class Self>
PyObject *set_user_buffers(PyObject *args, const char *name, const SelfInfo &self, const char *overload_msg) {
  // Zeroed so slots beyond the given arguments read as null.
  PyObject *o[4] = {};
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, name, 0, 4, o);
  --argc;  // the count of arguments given (-1: too many, an error is set)
  const std::string n(name);
  // msg(2, "void *const") gives "in method 'NAME', argument 2 of type 'void *const'"; the c_str of
  // its temporary stays valid until the end of the conv call's full expression.
  auto msg = [&](int k, const char *type) {
    return "in method '" + n + "', argument " + std::to_string(k) + " of type '" + type + "'";
  };
  // Overload choice: every argument is tested with check before any conversion, so a call like
  // (cam, buf, 1048576) takes this branch with a total size of 1 MiB, and a mismatch falls through
  // to the next form instead of raising.
  if (argc == 3 && corv::Ref<Self>::check(o[0], self.ty, true) && corv::VoidPtr::check(o[1]) &&
      corv::Val<uint64_t, unsigned long long>::check(o[2])) {
    corv::Ref<Self> a1;
    if (!a1.conv(o[0], self.ty, self.msg, self.null_msg)) return NULL;
    corv::VoidPtr a2;
    if (!a2.conv(o[1], msg(2, "void *const").c_str())) return NULL;
    corv::Val<uint64_t, unsigned long long> a3;
    if (!a3.conv(o[2], msg(3, "uint64_t").c_str())) return NULL;
    if (!corv::call<corv::kDefault>([&] { Target<Self>::get(a1.p)->SetUserBuffers(a2.v, a3.v); })) return NULL;
    Py_RETURN_NONE;
  }
  // The second form is told apart by its four items and by argument 2 being a SWIG void**, e.g.
  // (cam, bufs, 4, 262144) for four buffers of 256 KiB each.
  if (argc == 4 && corv::Ref<Self>::check(o[0], self.ty, true) && corv::Ptr<void *>::check(o[1], SWIGTYPE_p_p_void) &&
      corv::Val<uint64_t, unsigned long long>::check(o[2]) && corv::Val<uint64_t, unsigned long long>::check(o[3])) {
    corv::Ref<Self> a1;
    if (!a1.conv(o[0], self.ty, self.msg, self.null_msg)) return NULL;
    corv::Ptr<void *> a2;
    if (!a2.conv(o[1], SWIGTYPE_p_p_void, msg(2, "void **const").c_str())) return NULL;
    corv::Val<uint64_t, unsigned long long> a3;
    if (!a3.conv(o[2], msg(3, "uint64_t const").c_str())) return NULL;
    corv::Val<uint64_t, unsigned long long> a4;
    if (!a4.conv(o[3], msg(4, "uint64_t const").c_str())) return NULL;
    if (!corv::call<corv::kDefault>([&] { Target<Self>::get(a1.p)->SetUserBuffers(a2.v, a3.v, a4.v); }))
      return NULL;
    Py_RETURN_NONE;
  }
  // Reached when neither form matched, including argc -1 from a failed unpack; the overload
  // message lists both prototypes.
  SWIG_Python_RaiseOrModifyTypeError(overload_msg);
  return NULL;
}

}  // namespace

// Builds a SelfInfo by literal concatenation, so name and type must be string literals;
// CORV_SELF("F", ty, "T *") gives the message "in method 'F', argument 1 of type 'T *'" and the
// same text after "invalid null reference ".
#define CORV_SELF(name, ty, type)                                                              \
  SelfInfo {                                                                                   \
    ty, "in method '" name "', argument 1 of type '" type "'",                                 \
        "invalid null reference in method '" name "', argument 1 of type '" type "'"            \
  }

// Each wrapper only names its Self type, SWIG type and messages; the argument handling is shared
// through the templates above.
PyObject *_wrap_ICameraBase_ReadPort(PyObject *, PyObject *args) {
  return read_port<Corvantis::ICameraBase>(
      args, "ICameraBase_ReadPort",
      CORV_SELF("ICameraBase_ReadPort", SWIGTYPE_p_Corvantis__ICameraBase, "Corvantis::ICameraBase *"),
      "in method 'ICameraBase_ReadPort', argument 2 of type 'uint64_t'");
}

// Self is the camera handle, so the call goes through Target<CameraHandle> and its operator->.
PyObject *_wrap__SWIG_CamPtr_ReadPort(PyObject *, PyObject *args) {
  return read_port<CameraHandle>(
      args, "_SWIG_CamPtr_ReadPort",
      CORV_SELF("_SWIG_CamPtr_ReadPort", SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__Camera_Corvantis__ICameraBase_t,
                "Corvantis::BasePtr< Camera,ICameraBase > *"),
      "in method '_SWIG_CamPtr_ReadPort', argument 2 of type 'uint64_t'");
}

PyObject *_wrap_ICameraBase_WritePort(PyObject *, PyObject *args) {
  return write_port<Corvantis::ICameraBase>(
      args, "ICameraBase_WritePort",
      CORV_SELF("ICameraBase_WritePort", SWIGTYPE_p_Corvantis__ICameraBase, "Corvantis::ICameraBase *"),
      "in method 'ICameraBase_WritePort', argument 2 of type 'uint64_t'",
      "in method 'ICameraBase_WritePort', argument 3 of type 'uint32_t'");
}

PyObject *_wrap__SWIG_CamPtr_WritePort(PyObject *, PyObject *args) {
  return write_port<CameraHandle>(
      args, "_SWIG_CamPtr_WritePort",
      CORV_SELF("_SWIG_CamPtr_WritePort", SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__Camera_Corvantis__ICameraBase_t,
                "Corvantis::BasePtr< Camera,ICameraBase > *"),
      "in method '_SWIG_CamPtr_WritePort', argument 2 of type 'uint64_t'",
      "in method '_SWIG_CamPtr_WritePort', argument 3 of type 'uint32_t'");
}

// Overload error text for the SetUserBuffers wrappers, built from literals like CORV_SELF; cls
// names the class in both listed prototypes.
#define CORV_USER_BUFFERS_MSG(name, cls)                                                       \
  "Wrong number or type of arguments for overloaded function '" name "'.\n"                    \
  "  Possible C/C++ prototypes are:\n"                                                         \
  "    " cls "::SetUserBuffers(void *const,uint64_t)\n"                                        \
  "    " cls "::SetUserBuffers(void **const,uint64_t const,uint64_t const)\n"

PyObject *_wrap_ICameraBase_SetUserBuffers(PyObject *, PyObject *args) {
  return set_user_buffers<Corvantis::ICameraBase>(
      args, "ICameraBase_SetUserBuffers",
      CORV_SELF("ICameraBase_SetUserBuffers", SWIGTYPE_p_Corvantis__ICameraBase, "Corvantis::ICameraBase *"),
      CORV_USER_BUFFERS_MSG("ICameraBase_SetUserBuffers", "Corvantis::ICameraBase"));
}

PyObject *_wrap_CameraBase_SetUserBuffers(PyObject *, PyObject *args) {
  return set_user_buffers<Corvantis::CameraBase>(
      args, "CameraBase_SetUserBuffers",
      CORV_SELF("CameraBase_SetUserBuffers", SWIGTYPE_p_Corvantis__CameraBase, "Corvantis::CameraBase *"),
      CORV_USER_BUFFERS_MSG("CameraBase_SetUserBuffers", "Corvantis::CameraBase"));
}

PyObject *_wrap__SWIG_CamPtr_SetUserBuffers(PyObject *, PyObject *args) {
  return set_user_buffers<CameraHandle>(
      args, "_SWIG_CamPtr_SetUserBuffers",
      CORV_SELF("_SWIG_CamPtr_SetUserBuffers",
                SWIGTYPE_p_Corvantis__BasePtrT_Corvantis__Camera_Corvantis__ICameraBase_t,
                "Corvantis::BasePtr< Camera,ICameraBase > *"),
      CORV_USER_BUFFERS_MSG("_SWIG_CamPtr_SetUserBuffers", "Corvantis::CameraBase"));
}
