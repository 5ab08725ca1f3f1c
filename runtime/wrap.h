// Inline building blocks of the generated wrappers: argument holders (conversion with
// the wrapper's fixed message, release of temporaries by scope), the released-lock SDK
// call with exception translation, and result conversion. Each generated wrapper is a
// short sequence of these; messages are the wrapper's own static literals.
#pragma once

#include "swigrun.h"
#include "corv_exception.h"
#include "director.h"
#include "threads.h"

#include <Corvantis/Corvantis.h>

#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

namespace corv {

// Returned by holders whose conversion already set its own Python error.
constexpr int kErrorSet = -1000;

inline bool arg_error(int code, const char *msg) {
  if (code != kErrorSet) SWIG_Error(SWIG_ArgError(code), msg);
  return false;
}

inline bool null_ref(const char *msg) {
  PyErr_SetString(PyExc_ValueError, msg);
  return false;
}

// ------------------------------------------------------------------ scalars
template <class T> struct AsVal;
#define CORV_ASVAL(T, FN, VT)                                                \
  template <> struct AsVal<T> {                                              \
    static int conv(PyObject *o, T *v) {                                     \
      if (!v) return FN(o, nullptr);                                         \
      VT tmp;                                                                \
      int r = FN(o, &tmp);                                                   \
      if (SWIG_IsOK(r)) *v = static_cast<T>(tmp);                            \
      return r;                                                              \
    }                                                                        \
  };
CORV_ASVAL(bool, SWIG_AsVal_bool, bool)
CORV_ASVAL(int, SWIG_AsVal_int, int)
CORV_ASVAL(unsigned int, SWIG_AsVal_unsigned_SS_int, unsigned int)
CORV_ASVAL(short, SWIG_AsVal_short, short)
CORV_ASVAL(unsigned short, SWIG_AsVal_unsigned_SS_short, unsigned short)
CORV_ASVAL(unsigned char, SWIG_AsVal_unsigned_SS_char, unsigned char)
CORV_ASVAL(long, SWIG_AsVal_long, long)
CORV_ASVAL(unsigned long, SWIG_AsVal_unsigned_SS_long, unsigned long)
CORV_ASVAL(long long, SWIG_AsVal_long_SS_long, long long)
CORV_ASVAL(unsigned long long, SWIG_AsVal_unsigned_SS_long_SS_long, unsigned long long)
CORV_ASVAL(double, SWIG_AsVal_double, double)
CORV_ASVAL(float, SWIG_AsVal_float, float)
CORV_ASVAL(char, SWIG_AsVal_char, char)
#undef CORV_ASVAL

// Scalar argument. R selects the routine (it differs from T for typedefs such as
// size_t or int64_t, whose routine follows the declared spelling).
template <class T, class R = T> struct Val {
  T v{};
  bool conv(PyObject *o, const char *msg) {
    R tmp;
    int r = AsVal<R>::conv(o, &tmp);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    v = static_cast<T>(tmp);
    return true;
  }
  static bool check(PyObject *o) { return SWIG_IsOK(AsVal<R>::conv(o, nullptr)); }
};

// Enumerations travel as int, unchecked against the members.
template <class E> struct Enum {
  E v{};
  bool conv(PyObject *o, const char *msg) {
    int i;
    int r = SWIG_AsVal_int(o, &i);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    v = static_cast<E>(i);
    return true;
  }
  static bool check(PyObject *o) { return SWIG_IsOK(SWIG_AsVal_int(o, nullptr)); }
};

// ------------------------------------------------------------------ text
struct CStr {
  char *v = nullptr;
  int alloc = 0;
  CStr() = default;
  CStr(const CStr &) = delete;
  CStr &operator=(const CStr &) = delete;
  ~CStr() {
    if (alloc == SWIG_NEWOBJ) delete[] v;
  }
  bool conv(PyObject *o, const char *msg) {
    int r = SWIG_AsCharPtrAndSize(o, &v, nullptr, &alloc);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    return true;
  }
  static bool check(PyObject *o) {
    return SWIG_IsOK(SWIG_AsCharPtrAndSize(o, nullptr, nullptr, nullptr));
  }
};

// std::string by value (Ref = false: None is a TypeError) or const reference (None is
// the null-reference ValueError).
template <bool Ref> struct StdStr {
  std::string *p = nullptr;
  int res = 0;
  StdStr() = default;
  StdStr(const StdStr &) = delete;
  StdStr &operator=(const StdStr &) = delete;
  ~StdStr() {
    if (res == SWIG_NEWOBJ) delete p;
  }
  bool conv(PyObject *o, const char *msg, const char *nullmsg) {
    void *vp = nullptr;
    res = SWIG_AsPtr_std_string(o, &vp);
    p = static_cast<std::string *>(vp);
    if (!SWIG_IsOK(res)) return arg_error(res, msg);
    if (!p) return Ref ? null_ref(nullmsg) : arg_error(SWIG_TypeError, msg);
    return true;
  }
  const std::string &v() const { return *p; }
  static bool check(PyObject *o) { return SWIG_IsOK(SWIG_AsPtr_std_string(o, nullptr)); }
};

// GenICam text parameter: str (strict UTF-8) or bytes; built up to the first zero byte.
template <class G> struct GcStr {
  std::optional<G> s;
  bool conv(PyObject *o, const char *) {
    if (PyBytes_Check(o)) {
      s.emplace(PyBytes_AS_STRING(o));
      return true;
    }
    if (PyUnicode_Check(o)) {
      PyObject *b = PyUnicode_AsUTF8String(o);  // lone surrogates: UnicodeEncodeError
      if (!b) return false;
      s.emplace(PyBytes_AS_STRING(b));
      Py_DECREF(b);
      return true;
    }
    PyErr_SetString(PyExc_ValueError, "Input not of type str.");
    return false;
  }
  const G &v() const { return *s; }
  // Overload checks let any object through: a wrong type is reported by the
  // conversion ("Input not of type str."), in its turn among the arguments.
  static bool check(PyObject *) { return true; }
};

// ------------------------------------------------------------------ wrapped pointers
// T * parameter: None gives an empty pointer.
template <class T> struct Ptr {
  T *v = nullptr;
  bool conv(PyObject *o, swig_type_info *ty, const char *msg, int flags = 0) {
    void *vp = nullptr;
    int r = SWIG_ConvertPtr(o, &vp, ty, flags);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    v = static_cast<T *>(vp);
    return true;
  }
  static bool check(PyObject *o, swig_type_info *ty) {
    void *vp = nullptr;
    return SWIG_IsOK(SWIG_ConvertPtr(o, &vp, ty, 0));
  }
};

// T &, T const &, by-value T and self: an empty pointer is the null-reference ValueError.
template <class T> struct Ref {
  T *p = nullptr;
  bool conv(PyObject *o, swig_type_info *ty, const char *msg, const char *nullmsg) {
    void *vp = nullptr;
    int r = SWIG_ConvertPtr(o, &vp, ty, 0);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    if (!vp) return null_ref(nullmsg);
    p = static_cast<T *>(vp);
    return true;
  }
  T &v() const { return *p; }
  // accept_none: the named cases whose check lets None through to the null-reference error.
  static bool check(PyObject *o, swig_type_info *ty, bool accept_none = false) {
    void *vp = nullptr;
    return SWIG_IsOK(SWIG_ConvertPtr(o, &vp, ty, accept_none ? 0 : SWIG_POINTER_NO_NULL));
  }
};

// void *: any wrapped pointer object or None, no type check.
struct VoidPtr {
  void *v = nullptr;
  bool conv(PyObject *o, const char *msg) {
    int r = SWIG_ConvertPtr(o, &v, nullptr, 0);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    return true;
  }
  static bool check(PyObject *o) {
    void *vp = nullptr;
    return SWIG_IsOK(SWIG_ConvertPtr(o, &vp, nullptr, 0));
  }
};

struct PyObj {
  PyObject *v = nullptr;
  bool conv(PyObject *o, const char *) {
    v = o;
    return true;
  }
  static bool check(PyObject *) { return true; }
};

// delete_<Class> frees only what its pointer object owns: a borrowed pointer (a node, a
// camera reached through a handle, a record inside another) belongs to the SDK or to its
// owner, and freeing it would leave them with freed memory. An emptied pointer gives null.
template <class T> struct Owned {
  T *v = nullptr;
  bool conv(PyObject *o, swig_type_info *ty, const char *msg, const char *name) {
    void *vp = nullptr;
    int own = 0;
    int r = SWIG_Python_ConvertPtrAndOwn(o, &vp, ty, 0, &own);
    if (!SWIG_IsOK(r)) return arg_error(r, msg);
    if (vp && !(own & SWIG_POINTER_OWN) && vp != SWIG_Python_DyingPointer) {
      PyErr_Format(PyExc_ValueError, "in method '%s', argument 1 does not own its object: "
                   "it is borrowed and freed by its owner", name);
      return false;
    }
    SWIG_ConvertPtr(o, &vp, ty, SWIG_POINTER_DISOWN);
    v = static_cast<T *>(vp);
    return true;
  }
};

// After delete_<Class> freed an object, the pointer object that held it is emptied: a
// second delete or a later call meets a null pointer instead of freed memory.
inline void forget_pointer(PyObject *obj, swig_type_info *ty) {
  for (SwigPyObject *s = SWIG_Python_GetSwigThis(obj); s; s = reinterpret_cast<SwigPyObject *>(s->next)) {
    if (s->ty == ty || (s->ty && SWIG_TypeCheck(s->ty->name, ty))) {
      s->ptr = nullptr;
      return;
    }
  }
}

// Fixed-size array member set from a pointer to its element type: copies N elements.
template <class T, size_t N>
inline bool set_array(T (&dst)[N], PyObject *o, swig_type_info *ty, const char *msg,
                      const char *nullmsg) {
  void *vp = nullptr;
  int r = SWIG_ConvertPtr(o, &vp, ty, 0);
  if (!SWIG_IsOK(r)) return arg_error(r, msg);
  if (!vp) {
    PyErr_SetString(PyExc_ValueError, nullmsg);
    return false;
  }
  std::memcpy(dst, vp, sizeof(T) * N);
  return true;
}

// ------------------------------------------------------------------ the SDK call
enum CallFlags { kRelease = 1, kTranslate = 2, kDefault = kRelease | kTranslate };

// Exceptions other than the SDK's must not cross into the interpreter: allocation
// failures become MemoryError, anything else RuntimeError.
template <int Flags, class F> inline bool call(F &&f) {
  try {
    if constexpr ((Flags & kRelease) != 0) {
      SWIG_Python_Thread_Allow allow;
      f();
      allow.end();
      // A Python handler the SDK called on this thread failed and the SDK went on (it logs
      // the failure): its error must not leak into this call's result.
      if (PyErr_Occurred()) PyErr_Clear();
    } else {
      f();
    }
    return true;
  } catch (Swig::DirectorException &) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "Python method failed");
    return false;
  } catch (Corvantis::Exception &e) {
    if constexpr ((Flags & kTranslate) != 0) {
      SWIG_Corv_RaiseException(e);
    } else {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return false;
  } catch (std::bad_alloc &) {
    PyErr_NoMemory();
    return false;
  } catch (std::exception &e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return false;
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown native exception");
    return false;
  }
}

// A director still registered with the SDK is not deleted: the SDK could call it.
template <class T> inline bool director_deletable(PyObject *obj, swig_type_info *ty, T *) {
  void *vp = nullptr;
  if (!SWIG_IsOK(SWIG_ConvertPtr(obj, &vp, ty, 0)) || !vp) return true;
  const Swig::Director *d = dynamic_cast<const Swig::Director *>(static_cast<T *>(vp));
  if (d && Swig::registered_count(d)) {
    PyErr_SetString(PyExc_RuntimeError, "the handler is still registered: unregister it before deleting it");
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ results
inline PyObject *from(bool v) { return PyBool_FromLong(v ? 1 : 0); }
inline PyObject *from(char v) { return SWIG_FromCharPtrAndSize(&v, 1); }
inline PyObject *from(signed char v) { return PyLong_FromLong(v); }
inline PyObject *from(short v) { return PyLong_FromLong(v); }
inline PyObject *from(int v) { return PyLong_FromLong(v); }
inline PyObject *from(long v) { return PyLong_FromLong(v); }
inline PyObject *from(long long v) { return PyLong_FromLongLong(v); }
inline PyObject *from(unsigned char v) { return PyLong_FromUnsignedLong(v); }
inline PyObject *from(unsigned short v) { return PyLong_FromUnsignedLong(v); }
inline PyObject *from(unsigned int v) { return PyLong_FromUnsignedLong(v); }
inline PyObject *from(unsigned long v) { return PyLong_FromUnsignedLong(v); }
inline PyObject *from(unsigned long long v) { return PyLong_FromUnsignedLongLong(v); }
inline PyObject *from(float v) { return PyFloat_FromDouble(v); }
inline PyObject *from(double v) { return PyFloat_FromDouble(v); }
inline PyObject *from(const char *v) { return SWIG_FromCharPtr(v); }
inline PyObject *from(const std::string &v) { return SWIG_FromCharPtrAndSize(v.data(), v.size()); }
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
inline PyObject *from(E v) {
  // enums travel as 32-bit int, even those whose values let the compiler pick unsigned
  return PyLong_FromLong(static_cast<long>(static_cast<int>(v)));
}

// GenICam text result: strict UTF-8.
template <class G> inline PyObject *from_gcstring(const G &s) { return PyUnicode_FromString(s.c_str()); }

// Pointer or reference result: borrowed.
template <class T> inline PyObject *borrowed(const T *p, swig_type_info *ty) {
  return SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>(p)), ty, 0);
}

// By-value class result, already copied to the heap: owned.
template <class T> inline PyObject *owned(T *p, swig_type_info *ty, int flags = SWIG_POINTER_OWN) {
  PyObject *r = SWIG_Python_NewPointerObj(p, ty, flags);
  return r;
}

// List results, built after the call from the list the SDK filled.
template <class V> inline PyObject *str_list(const V &v) {
  PyObject *l = PyList_New(static_cast<Py_ssize_t>(v.size()));
  if (!l) return NULL;
  for (size_t i = 0; i < v.size(); ++i) {
    PyObject *s = PyUnicode_FromString(v.at(i).c_str());
    if (!s) {
      Py_DECREF(l);
      return NULL;
    }
    PyList_SET_ITEM(l, static_cast<Py_ssize_t>(i), s);
  }
  return l;
}

template <class V> inline PyObject *ptr_list(const V &v, swig_type_info *ty) {
  PyObject *l = PyList_New(static_cast<Py_ssize_t>(v.size()));
  if (!l) return NULL;
  for (size_t i = 0; i < v.size(); ++i) {
    PyObject *o = SWIG_Python_NewPointerObj(const_cast<void *>(static_cast<const void *>(v.at(i))), ty, 0);
    if (!o) {
      Py_DECREF(l);
      return NULL;
    }
    PyList_SET_ITEM(l, static_cast<Py_ssize_t>(i), o);
  }
  return l;
}

inline PyObject *pass(PyObject *r) {
  if (!r && !PyErr_Occurred()) Py_RETURN_NONE;
  return r;
}

}  // namespace corv
