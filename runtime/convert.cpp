// Conversions between Python values and native scalars and texts. They report a result
// code only: every interpreter error they provoke is cleared.
#include "runtime_internal.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

// ------------------------------------------------------------------ integers

int SWIG_AsVal_long(PyObject *obj, long *val) {
  // Only true ints are accepted; a float such as 2.0 is a type error, not truncated.
  if (!PyLong_Check(obj)) return SWIG_TypeError;
  long v = PyLong_AsLong(obj);
  // -1 is also a valid result, so only a pending error marks overflow; the error is cleared and
  // turned into a result code.
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return SWIG_OverflowError;
  }
  if (val) *val = v;
  return SWIG_OK;
}

int SWIG_AsVal_unsigned_SS_long(PyObject *obj, unsigned long *val) {
  if (!PyLong_Check(obj)) return SWIG_TypeError;
  // A negative input such as -1 makes PyLong_AsUnsignedLong fail, so it reports SWIG_OverflowError
  // instead of wrapping.
  unsigned long v = PyLong_AsUnsignedLong(obj);
  if (v == static_cast<unsigned long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return SWIG_OverflowError;
  }
  if (val) *val = v;
  return SWIG_OK;
}

int SWIG_AsVal_long_SS_long(PyObject *obj, long long *val) {
  if (!PyLong_Check(obj)) return SWIG_TypeError;
  long long v = PyLong_AsLongLong(obj);
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return SWIG_OverflowError;
  }
  if (val) *val = v;
  return SWIG_OK;
}

int SWIG_AsVal_unsigned_SS_long_SS_long(PyObject *obj, unsigned long long *val) {
  if (!PyLong_Check(obj)) return SWIG_TypeError;
  unsigned long long v = PyLong_AsUnsignedLongLong(obj);
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return SWIG_OverflowError;
  }
  if (val) *val = v;
  return SWIG_OK;
}

int SWIG_AsVal_size_t(PyObject *obj, size_t *val) {
  unsigned long v;
  // Goes through unsigned long; with a null val only the check runs.
  int res = SWIG_AsVal_unsigned_SS_long(obj, val ? &v : nullptr);
  if (SWIG_IsOK(res) && val) *val = static_cast<size_t>(v);
  return res;
}

template <class T, long Min, long Max>
static int as_signed(PyObject *obj, T *val) {
  long v;
  int res = SWIG_AsVal_long(obj, &v);
  if (!SWIG_IsOK(res)) return res;
  // The range is checked after the long conversion: for int, 2**31 converts where long is 64-bit,
  // then fails the INT_MAX bound with SWIG_OverflowError.
  if (v < Min || v > Max) return SWIG_OverflowError;
  if (val) *val = static_cast<T>(v);
  return SWIG_OK;
}

template <class T, unsigned long Max>
static int as_unsigned(PyObject *obj, T *val) {
  unsigned long v;
  int res = SWIG_AsVal_unsigned_SS_long(obj, &v);
  if (!SWIG_IsOK(res)) return res;
  // Negative values already fail in the unsigned long conversion; this adds the upper bound, e.g.
  // 256 for unsigned char is SWIG_OverflowError.
  if (v > Max) return SWIG_OverflowError;
  if (val) *val = static_cast<T>(v);
  return SWIG_OK;
}

int SWIG_AsVal_int(PyObject *obj, int *val) { return as_signed<int, INT_MIN, INT_MAX>(obj, val); }
int SWIG_AsVal_short(PyObject *obj, short *val) { return as_signed<short, SHRT_MIN, SHRT_MAX>(obj, val); }
int SWIG_AsVal_unsigned_SS_int(PyObject *obj, unsigned int *val) {
  return as_unsigned<unsigned int, UINT_MAX>(obj, val);
}
int SWIG_AsVal_unsigned_SS_short(PyObject *obj, unsigned short *val) {
  return as_unsigned<unsigned short, USHRT_MAX>(obj, val);
}
int SWIG_AsVal_unsigned_SS_char(PyObject *obj, unsigned char *val) {
  return as_unsigned<unsigned char, UCHAR_MAX>(obj, val);
}

int SWIG_AsVal_bool(PyObject *obj, bool *val) {
  // Only True and False pass; ints such as 1 or 0 are refused with SWIG_ERROR.
  if (!PyBool_Check(obj)) return SWIG_ERROR;
  int r = PyObject_IsTrue(obj);
  if (r == -1) {
    PyErr_Clear();
    return SWIG_ERROR;
  }
  if (val) *val = r != 0;
  return SWIG_OK;
}

// ------------------------------------------------------------------ floating point

int SWIG_AsVal_double(PyObject *obj, double *val) {
  if (PyFloat_Check(obj)) {
    if (val) *val = PyFloat_AS_DOUBLE(obj);
    return SWIG_OK;
  }
  if (PyLong_Check(obj)) {
    double v = PyLong_AsDouble(obj);
    // An int too large for a double, such as 10**400, fails here and comes back as SWIG_TypeError,
    // not as overflow.
    if (v == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();  // too large for a double: reported as a type error
      return SWIG_TypeError;
    }
    if (val) *val = v;
    return SWIG_OK;
  }
  return SWIG_TypeError;
}

int SWIG_AsVal_float(PyObject *obj, float *val) {
  double v;
  int res = SWIG_AsVal_double(obj, &v);
  if (!SWIG_IsOK(res)) return res;
  // Only finite values outside the float range overflow, e.g. 1e39; infinities and NaN pass
  // through unchanged.
  if (std::isfinite(v) && (v < -FLT_MAX || v > FLT_MAX)) return SWIG_OverflowError;
  if (val) *val = static_cast<float>(v);
  return SWIG_OK;
}

// ------------------------------------------------------------------ texts

int SWIG_AsCharPtrAndSize(PyObject *obj, char **cptr, size_t *psize, int *alloc) {
  if (PyUnicode_Check(obj)) {
    // A caller asking for the text must also take alloc, since the copy it gets has to be freed
    // with delete[].
    if (cptr && !alloc) return SWIG_RuntimeError;
    PyObject *bytes = PyUnicode_AsUTF8String(obj);
    if (!bytes) {
      PyErr_Clear();
      return SWIG_TypeError;
    }
    char *cstr = PyBytes_AS_STRING(bytes);
    Py_ssize_t len = PyBytes_GET_SIZE(bytes);
    if (alloc) *alloc = 0;
    if (cptr) {
      // The copy includes the terminating NUL from the bytes object, and psize counts it too, so
      // "ab" gives size 3.
      char *copy = new (std::nothrow) char[len + 1];
      if (!copy) {
        Py_DECREF(bytes);
        return SWIG_MemoryError;
      }
      std::memcpy(copy, cstr, static_cast<size_t>(len) + 1);
      *cptr = copy;
      *alloc = SWIG_NEWOBJ;
    }
    if (psize) *psize = static_cast<size_t>(len) + 1;
    // The temporary UTF-8 bytes are released on both the success and the allocation-failure path.
    Py_DECREF(bytes);
    return SWIG_OK;
  }
  swig_type_info *pchar = SWIG_pchar_descriptor();
  if (pchar) {
    void *vptr = nullptr;
    // A wrapped char * is handed out borrowed (alloc 0); its size is strlen plus one, or 0 for a
    // null pointer.
    if (SWIG_ConvertPtr(obj, &vptr, pchar, 0) == SWIG_OK) {
      if (cptr) *cptr = static_cast<char *>(vptr);
      if (psize) *psize = vptr ? std::strlen(static_cast<char *>(vptr)) + 1 : 0;
      if (alloc) *alloc = 0;
      return SWIG_OK;
    }
  }
  return SWIG_TypeError;
}

int SWIG_AsVal_char(PyObject *obj, char *val) {
  // A text of at most one byte first, then a small int.
  char *cptr = nullptr;
  size_t csize = 0;
  int alloc = 0;
  int res = SWIG_AsCharPtrAndSize(obj, &cptr, &csize, &alloc);
  if (SWIG_IsOK(res)) {
    // A one-character text has size 2 with its NUL, e.g. "a" gives 2 and then 1; a longer text
    // does not fit and falls through to the integer path, which refuses a str.
    if (csize == 2 && cptr && !cptr[1]) --csize;
    bool fits = csize <= 1;
    if (fits && val) *val = csize ? cptr[0] : 0;
    // The copy is freed whether or not it fit.
    if (alloc == SWIG_NEWOBJ) delete[] cptr;
    if (fits) return SWIG_OK;
  }
  long v;
  res = SWIG_AsVal_long(obj, &v);
  if (!SWIG_IsOK(res)) return res;
  // Integers are bounded by the platform's char range, so whether 200 fits depends on char being
  // signed.
  if (v < CHAR_MIN || v > CHAR_MAX) return SWIG_OverflowError;
  if (val) *val = static_cast<char>(v);
  return SWIG_OK;
}

int SWIG_AsPtr_std_string(PyObject *obj, void **val) {
  if (PyUnicode_Check(obj)) {
    Py_ssize_t len = 0;
    const char *utf8 = PyUnicode_AsUTF8AndSize(obj, &len);
    if (!utf8) {
      PyErr_Clear();
      return SWIG_TypeError;
    }
    if (val) {
      std::string *s = new (std::nothrow) std::string();
      if (!s) return SWIG_MemoryError;
      try {
        s->assign(utf8, static_cast<size_t>(len));
      } catch (...) {
        delete s;
        return SWIG_MemoryError;
      }
      *val = s;
    }
    // SWIG_NEWOBJ tells the caller it owns the new std::string and must delete it.
    return SWIG_NEWOBJ;
  }
  // None converts successfully to a null pointer.
  if (obj == Py_None) {
    if (val) *val = nullptr;
    return SWIG_OK;
  }
  // A wrapped char * is copied like a text.
  char *buf = nullptr;
  size_t size = 0;
  int alloc = 0;
  // Only a wrapped non-null char * reaches this branch with a buffer; size - 1 drops the NUL that
  // SWIG_AsCharPtrAndSize counts.
  if (SWIG_IsOK(SWIG_AsCharPtrAndSize(obj, &buf, &size, &alloc)) && buf) {
    if (val) {
      std::string *s = new (std::nothrow) std::string();
      if (!s) return SWIG_MemoryError;
      try {
        s->assign(buf, size - 1);
      } catch (...) {
        delete s;
        return SWIG_MemoryError;
      }
      *val = s;
    }
    return SWIG_NEWOBJ;
  }
  // The std::string descriptor is looked up once and cached, a failed lookup included.
  static bool init = false;
  static swig_type_info *descriptor = nullptr;
  if (!init) {
    descriptor = SWIG_Python_TypeQuery("std::string *");
    init = true;
  }
  if (!descriptor) return SWIG_ERROR;
  void *vptr = nullptr;
  // A wrapped std::string is handed back as its own pointer, not a copy, with ConvertPtr's result
  // code instead of SWIG_NEWOBJ, so the caller must not delete it.
  int res = SWIG_ConvertPtr(obj, &vptr, descriptor, 0);
  if (SWIG_IsOK(res) && val) *val = vptr;
  return res;
}

void SWIG_FreeArgcArgv(int argc, char **argv) {
  if (!argv) return;
  // Entries may be null (None items or slots not yet filled); delete[] on null does nothing.
  for (int i = 0; i < argc; ++i) delete[] argv[i];
  delete[] argv;
}

int SWIG_AsArgcArgv(PyObject *input, int *argc, char ***argv) {
  if (argc) *argc = 0;
  if (argv) *argv = nullptr;
  // Only a list or tuple: a wrapped char ** carries no length and no ownership.
  bool is_list = PyList_Check(input);
  if (!is_list && !PyTuple_Check(input)) return SWIG_TypeError;
  Py_ssize_t n = is_list ? PyList_GET_SIZE(input) : PyTuple_GET_SIZE(input);
  // Keeps both the n + 1 slots and the int argc in range.
  if (n > INT_MAX - 1) return SWIG_OverflowError;
  // The extra slot holds the null that terminates argv.
  char **av = new (std::nothrow) char *[n + 1];
  if (!av) return SWIG_MemoryError;
  // Slots start null so that a partial failure frees only the copies made so far.
  for (Py_ssize_t i = 0; i <= n; ++i) av[i] = nullptr;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *item = is_list ? PyList_GET_ITEM(input, i) : PyTuple_GET_ITEM(input, i);
    // None leaves its slot null, so argv may hold nulls before its end while argc still counts
    // them.
    if (item == Py_None) continue;
    if (!PyUnicode_Check(item)) {
      SWIG_FreeArgcArgv(static_cast<int>(n), av);
      return SWIG_TypeError;
    }
    char *text = nullptr;
    int alloc = 0;
    int res = SWIG_AsCharPtrAndSize(item, &text, nullptr, &alloc);
    if (!SWIG_IsOK(res)) {
      SWIG_FreeArgcArgv(static_cast<int>(n), av);
      // Memory failures keep their code; any other conversion failure becomes SWIG_TypeError.
      return res == SWIG_MemoryError ? res : SWIG_TypeError;
    }
    av[i] = text;  // always a new copy for a str
  }
  if (argc) *argc = static_cast<int>(n);
  if (argv) {
    *argv = av;
  } else {
    // Without argv the copies are freed at once, leaving only the validation and argc.
    SWIG_FreeArgcArgv(static_cast<int>(n), av);
  }
  return SWIG_OK;
}

// ------------------------------------------------------------------ texts to Python

PyObject *SWIG_FromCharPtrAndSize(const char *carray, size_t size) {
  // A null pointer becomes None.
  if (!carray) Py_RETURN_NONE;
  // Texts longer than INT_MAX bytes are not decoded; they come back as a borrowed wrapped char *,
  // or as None when no char * type is registered.
  if (size > INT_MAX) {
    swig_type_info *pchar = SWIG_pchar_descriptor();
    if (pchar) return SWIG_Python_NewPointerObj(const_cast<char *>(carray), pchar, 0);
    Py_RETURN_NONE;
  }
  // surrogateescape maps bytes that are not valid UTF-8 to lone surrogates instead of failing.
  return PyUnicode_DecodeUTF8(carray, static_cast<Py_ssize_t>(size), "surrogateescape");
}

PyObject *SWIG_FromCharPtr(const char *cptr) {
  // A null pointer takes the None branch, so strlen never runs on it.
  return SWIG_FromCharPtrAndSize(cptr, cptr ? std::strlen(cptr) : 0);
}
