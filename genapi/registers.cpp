// Register reads and writes: the byte data crosses as numpy arrays or sequences (in) and
// bytearrays (out). One implementation serves the interface (IRegister), the node
// pointer (CRegisterPtr, through its checked operator->) and the node class
// (RegisterNode).
#include "wrap.h"
#include "wrap_index.h"
#include "arrays.h"

#include <cstdlib>
#include <memory>

namespace {

using Corvantis::GenApi::IRegister;

struct FreeDeleter {
  // The read buffer comes from calloc in get_bytes, so it must be released with free rather than
  // delete.
  void operator()(uint8_t *p) const { std::free(p); }
};

// How a receiver reaches its register, and how the messages spell it.
struct Receiver {
  // name_set and name_get name the functions in tuple-unpacking errors; name_get also appears in
  // the ValueError texts.
  const char *name_set;
  const char *name_get;
  // A function rather than a value, called on each conversion to obtain the SWIG type of the
  // receiver.
  swig_type_info *(*type)();
  // Always called inside corv::call, so a throw becomes a Python error rather than escaping.
  IRegister *(*reg)(void *self);  // may throw (empty node pointer)
  const char *self_set;           // argument-1 messages
  const char *self_set_null;
  const char *self_get;
  const char *self_get_null;
  const char *set_protos;         // overload messages
  const char *get_protos;
  const char *arg2_set;
  const char *arg4_set;
  // Indexed as arg_bytes[k - 1] for arguments 1 to 3 after self: size_read uses [0], the two flags
  // [1] and [2].
  const char *arg_bytes[3];       // size_read, verify_range, ignore_cache
  // Indexed as arg_ptr[k - 1]: pBuffer [0], Length [1], and the flags at arguments 3 and 4 use [2]
  // and [3].
  const char *arg_ptr[4];         // pBuffer, Length, Verify, IgnoreCache
};

// Converts self with full error reporting. corv::arg_error and corv::null_ref supply the false
// return, so callers simply return NULL.
bool self_of(const Receiver &r, PyObject *o, const char *msg, const char *nullmsg, void **out) {
  void *vp = nullptr;
  int res = SWIG_ConvertPtr(o, &vp, r.type(), 0);
  if (!SWIG_IsOK(res)) return corv::arg_error(res, msg);
  if (!vp) return corv::null_ref(nullmsg);
  *out = vp;
  return true;
}

// A type test only, for overload selection. It raises nothing, and a null pointer of the right
// type passes.
bool self_check(const Receiver &r, PyObject *o) {
  void *vp = nullptr;
  return SWIG_IsOK(SWIG_ConvertPtr(o, &vp, r.type(), 0));
}

PyObject *do_set(const Receiver &r, PyObject *args) {
  PyObject *o[3] = {};
  // SWIG_Python_UnpackTuple returns 0 on failure and otherwise one more than the argument count,
  // hence the decrement. A failed unpack leaves argc 0, which reaches the overload error.
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, r.name_set, 0, 3, o);
  if (argc) --argc;
  // the one buffer stands for two native arguments (data, length), so Verify is argument 4
  if (!(argc == 2 || argc == 3) || !self_check(r, o[0]) || !corv::ArrayArg::check(o[1])) {
    // A wrong count or argument type matches no prototype and raises the combined prototypes
    // message.
    SWIG_Python_RaiseOrModifyTypeError(r.set_protos);
    return NULL;
  }
  void *self = nullptr;
  if (!self_of(r, o[0], r.self_set, r.self_set_null, &self)) return NULL;
  corv::ArrayArg buf;
  // The array is read as unsigned bytes, so buf.size() below is both the element count and the
  // byte count.
  if (!buf.conv_1d(o[1], NPY_UBYTE)) return NULL;
  // With only (self, buffer), verify stays true.
  bool verify = true;
  if (argc == 3) {
    corv::Val<bool> v;
    if (!v.conv(o[2], r.arg4_set)) return NULL;
    verify = v.v;
  }
  const uint8_t *data = static_cast<const uint8_t *>(buf.data());
  int64_t length = static_cast<int64_t>(buf.size());
  // data and length come from buf, which lives until this function returns, so the bytes stay
  // valid for the whole Set.
  if (!corv::call<corv::kDefault>([&] { r.reg(self)->Set(data, length, verify); })) return NULL;
  Py_RETURN_NONE;
}

bool is_bool(PyObject *o) { return corv::Val<bool>::check(o); }
bool is_int64(PyObject *o) { return corv::Val<int64_t, long long>::check(o); }
bool is_byteptr(PyObject *o) { return corv::Ptr<unsigned char>::check(o, SWIGTYPE_p_unsignedchar); }

// Get(size_read[, verify_range[, ignore_cache]]) -> bytearray of exactly size_read bytes.
PyObject *get_bytes(const Receiver &r, PyObject **o, Py_ssize_t argc) {
  void *self = nullptr;
  if (!self_of(r, o[0], r.self_get, r.self_get_null, &self)) return NULL;
  corv::Val<int64_t, long long> size;
  if (!size.conv(o[1], r.arg_bytes[0])) return NULL;
  // flags[0] is verify_range and flags[1] ignore_cache. Each is false when omitted; o[2] and o[3]
  // fill them in order.
  bool flags[2] = {false, false};
  for (Py_ssize_t k = 2; k < argc; ++k) {
    corv::Val<bool> b;
    if (!b.conv(o[k], r.arg_bytes[k - 1])) return NULL;
    flags[k - 2] = b.v;
  }
  // Checked after all conversions, so a type error in a flag takes precedence over a negative
  // size.
  if (size.v < 0) {
    PyErr_Format(PyExc_ValueError, "in method '%s', size_read must not be negative (%lld given)",
                 r.name_get, static_cast<long long>(size.v));
    return NULL;
  }
  // zeroed pages are mapped lazily, so a size the register refuses costs nothing
  std::unique_ptr<uint8_t, FreeDeleter> buffer;
  if (!corv::call<corv::kDefault>([&] {
        // Size 0 skips allocation, and Get receives a null buffer with length 0. A failed calloc
        // throws bad_alloc inside corv::call, which turns it into a Python error.
        if (size.v) {
          buffer.reset(static_cast<uint8_t *>(std::calloc(static_cast<size_t>(size.v), 1)));
          if (!buffer) throw std::bad_alloc();
        }
        r.reg(self)->Get(buffer.get(), size.v, flags[0], flags[1]);
      }))
    return NULL;
  // The bytearray copies exactly size.v bytes. The unique_ptr then frees the native buffer when
  // this returns.
  return PyByteArray_FromStringAndSize(reinterpret_cast<const char *>(buffer.get()),
                                       static_cast<Py_ssize_t>(size.v));
}

// Get(pBuffer, Length[, Verify[, IgnoreCache]]): the caller vouches for the buffer.
PyObject *get_into(const Receiver &r, PyObject **o, Py_ssize_t argc) {
  // The pointer form writes into memory the caller owns; nothing here can check its length against
  // Length.
  void *self = nullptr;
  if (!self_of(r, o[0], r.self_get, r.self_get_null, &self)) return NULL;
  corv::Ptr<unsigned char> buf;
  if (!buf.conv(o[1], SWIGTYPE_p_unsignedchar, r.arg_ptr[0])) return NULL;
  corv::Val<int64_t, long long> length;
  if (!length.conv(o[2], r.arg_ptr[1])) return NULL;
  bool flags[2] = {false, false};
  // Flags come from o[3] and o[4]; their messages are arg_ptr[2] and arg_ptr[3], matching argument
  // numbers 4 and 5.
  for (Py_ssize_t k = 3; k < argc; ++k) {
    corv::Val<bool> b;
    if (!b.conv(o[k], r.arg_ptr[k - 1])) return NULL;
    flags[k - 3] = b.v;
  }
  // For example, Length -1 gives the negative message, and a null pBuffer with Length 8 gives the
  // second one. A null pBuffer with Length 0 goes through.
  if (length.v < 0 || (!buf.v && length.v)) {
    PyErr_Format(PyExc_ValueError, "in method '%s', %s", r.name_get,
                 length.v < 0 ? "Length must not be negative" : "a null pBuffer needs a Length of 0");
    return NULL;
  }
  if (!corv::call<corv::kDefault>([&] { r.reg(self)->Get(buf.v, length.v, flags[0], flags[1]); }))
    return NULL;
  Py_RETURN_NONE;
}

// Picks the Get overload from the argument types. (reg, bytes_ptr, 16, True) goes to get_into;
// (reg, 16, True) goes to get_bytes. Anything else raises the combined prototypes message.
PyObject *do_get(const Receiver &r, PyObject *args) {
  PyObject *o[5] = {};
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, r.name_get, 0, 5, o);
  if (argc) {
    --argc;
    if (argc >= 2 && self_check(r, o[0])) {
      bool flags_ok = true;
      // Only arguments from the fourth on can be flags in the pointer form.
      for (Py_ssize_t k = 3; k < argc; ++k) flags_ok = flags_ok && is_bool(o[k]);
      // the pointer form first, whenever the second argument is a byte pointer
      if (argc >= 3 && is_byteptr(o[1]) && is_int64(o[2]) && flags_ok) return get_into(r, o, argc);
      // The count form allows at most self, size and two flags. Five arguments can therefore only
      // match the pointer form.
      bool count_ok = argc <= 4 && is_int64(o[1]);
      for (Py_ssize_t k = 2; k < argc; ++k) count_ok = count_ok && is_bool(o[k]);
      if (count_ok) return get_bytes(r, o, argc);
    }
  }
  SWIG_Python_RaiseOrModifyTypeError(r.get_protos);
  return NULL;
}

// Expands to two comma-separated string literals that fill set_protos then get_protos, so it must
// stay in that place in the Receiver initialisers.
#define CORV_REG_PROTOS(Q, NAME)                                                               \
  "Wrong number or type of arguments for overloaded function '" NAME "_Set'.\n"              \
  "  Possible C/C++ prototypes are:\n"                                                        \
  "    " Q "::Set(uint8_t const *,int64_t,bool)\n"                                            \
  "    " Q "::Set(uint8_t const *,int64_t)\n",                                                \
  "Wrong number or type of arguments for overloaded function '" NAME "_Get'.\n"              \
  "  Possible C/C++ prototypes are:\n"                                                        \
  "    " Q "::Get(uint8_t *,int64_t,bool,bool)\n"                                             \
  "    " Q "::Get(uint8_t *,int64_t,bool)\n"                                                  \
  "    " Q "::Get(uint8_t *,int64_t)\n"                                                       \
  "    " Q "::Get(int64_t)\n"                                                                 \
  "    " Q "::Get(int64_t,bool)\n"                                                            \
  "    " Q "::Get(int64_t,bool,bool)\n"

// Expands to four literals in the order self_set, self_set_null, self_get, self_get_null; that
// order must match the Receiver fields.
#define CORV_REG_MSGS(NAME, SELF)                                                              \
  "in method '" NAME "_Set', argument 1 of type '" SELF "'",                                  \
  "invalid null reference in method '" NAME "_Set', argument 1 of type '" SELF "'",           \
  "in method '" NAME "_Get', argument 1 of type '" SELF "'",                                  \
  "invalid null reference in method '" NAME "_Get', argument 1 of type '" SELF "'"

// Fills arg2_set, arg4_set, then the two braced arrays arg_bytes and arg_ptr, in field order.
#define CORV_REG_ARGS(NAME)                                                                    \
  "in method '" NAME "_Set', argument 2 of type 'uint8_t const *'",                           \
  "in method '" NAME "_Set', argument 4 of type 'bool'",                                      \
  {"in method '" NAME "_Get', argument 2 of type 'int64_t'",                                  \
   "in method '" NAME "_Get', argument 3 of type 'bool'",                                     \
   "in method '" NAME "_Get', argument 4 of type 'bool'"},                                    \
  {"in method '" NAME "_Get', argument 2 of type 'uint8_t *'",                                \
   "in method '" NAME "_Get', argument 3 of type 'int64_t'",                                  \
   "in method '" NAME "_Get', argument 4 of type 'bool'",                                     \
   "in method '" NAME "_Get', argument 5 of type 'bool'"}

swig_type_info *iregister_type() { return SWIGTYPE_p_Corvantis__GenApi__IRegister; }
IRegister *iregister_of(void *p) { return static_cast<IRegister *>(p); }

using RegPtr = Corvantis::GenApi::CPointer<IRegister, Corvantis::GenApi::IBase>;
swig_type_info *regptr_type() { return SWIGTYPE_p_Corvantis__GenApi__CPointerT_Corvantis__GenApi__IRegister_Corvantis__GenApi__IBase_t; }
// Goes through the CPointer's operator->, which can throw for an empty pointer. That is why reg is
// only called inside corv::call.
IRegister *regptr_of(void *p) { return static_cast<RegPtr *>(p)->operator->(); }

// Positional initialiser: the names, type and reg functions, then the macro expansions in Receiver
// field order.
const Receiver kIRegister = {
    "IRegister_Set", "IRegister_Get", iregister_type, iregister_of,
    CORV_REG_MSGS("IRegister", "Corvantis::GenApi::IRegister *"),
    CORV_REG_PROTOS("Corvantis::GenApi::IRegister", "IRegister"),
    CORV_REG_ARGS("IRegister")};

const Receiver kCRegisterPtr = {
    "CRegisterPtr_Set", "CRegisterPtr_Get", regptr_type, regptr_of,
    CORV_REG_MSGS("CRegisterPtr", "Corvantis::GenApi::CPointer< IRegister,IBase > *"),
    CORV_REG_PROTOS("Corvantis::GenApi::CPointer< IRegister,IBase >", "CRegisterPtr"),
    CORV_REG_ARGS("CRegisterPtr")};

swig_type_info *regnode_type() { return SWIGTYPE_p_Corvantis__GenApi__RegisterNode; }
// RegisterNode converts to its IRegister base by an implicit upcast.
IRegister *regnode_of(void *p) { return static_cast<Corvantis::GenApi::RegisterNode *>(p); }

const Receiver kRegisterNode = {
    "RegisterNode_Set", "RegisterNode_Get", regnode_type, regnode_of,
    CORV_REG_MSGS("RegisterNode", "Corvantis::GenApi::RegisterNode *"),
    CORV_REG_PROTOS("Corvantis::GenApi::RegisterNode", "RegisterNode"),
    CORV_REG_ARGS("RegisterNode")};

// The node class has the pointer form only.
PyObject *do_get_into(const Receiver &r, PyObject *args) {
  PyObject *o[5] = {};
  Py_ssize_t argc = SWIG_Python_UnpackTuple(args, r.name_get, 0, 5, o);
  if (argc) {
    --argc;
    // The loop stops at the first non-bool flag, because ok is also its condition.
    bool ok = argc >= 3 && self_check(r, o[0]) && is_byteptr(o[1]) && is_int64(o[2]);
    for (Py_ssize_t k = 3; ok && k < argc; ++k) ok = is_bool(o[k]);
    if (ok) return get_into(r, o, argc);
  }
  SWIG_Python_RaiseOrModifyTypeError(
      "Wrong number or type of arguments for overloaded function 'RegisterNode_Get'.\n"
      "  Possible C/C++ prototypes are:\n"
      "    Corvantis::GenApi::RegisterNode::Get(uint8_t *,int64_t,bool,bool)\n"
      "    Corvantis::GenApi::RegisterNode::Get(uint8_t *,int64_t,bool)\n"
      "    Corvantis::GenApi::RegisterNode::Get(uint8_t *,int64_t)\n");
  return NULL;
}

}  // namespace

// The node class has only the pointer form of Get.
PyObject *_wrap_RegisterNode_Set(PyObject *, PyObject *args) { return do_set(kRegisterNode, args); }
PyObject *_wrap_RegisterNode_Get(PyObject *, PyObject *args) { return do_get_into(kRegisterNode, args); }
PyObject *_wrap_IRegister_Set(PyObject *, PyObject *args) { return do_set(kIRegister, args); }
PyObject *_wrap_IRegister_Get(PyObject *, PyObject *args) { return do_get(kIRegister, args); }
PyObject *_wrap_CRegisterPtr_Set(PyObject *, PyObject *args) { return do_set(kCRegisterPtr, args); }
PyObject *_wrap_CRegisterPtr_Get(PyObject *, PyObject *args) { return do_get(kCRegisterPtr, args); }
