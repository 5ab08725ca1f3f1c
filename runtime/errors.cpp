// Result codes to exceptions, argument unpacking and SDK exception translation.
#include "corv_exception.h"
#include "runtime_internal.h"

#include <cstring>

// Any code not listed here, including unknown values, maps to RuntimeError. The result is a global
// exception class returned without a new reference, so callers must not release it.
PyObject *SWIG_Python_ErrorType(int code) {
  switch (code) {
    case SWIG_MemoryError: return PyExc_MemoryError;
    case SWIG_IOError: return PyExc_IOError;
    case SWIG_RuntimeError: return PyExc_RuntimeError;
    case SWIG_IndexError: return PyExc_IndexError;
    case SWIG_TypeError: return PyExc_TypeError;
    case SWIG_DivisionByZero: return PyExc_ZeroDivisionError;
    case SWIG_OverflowError: return PyExc_OverflowError;
    case SWIG_SyntaxError: return PyExc_SyntaxError;
    case SWIG_ValueError: return PyExc_ValueError;
    case SWIG_SystemError: return PyExc_SystemError;
    case SWIG_AttributeError: return PyExc_AttributeError;
    default: return PyExc_RuntimeError;
  }
}

void SWIG_Python_SetErrorMsg(PyObject *errtype, const char *msg) {
  // Callable from threads that do not hold the interpreter lock.
  PyGILState_STATE state = PyGILState_Ensure();
  PyErr_SetString(errtype, msg);
  PyGILState_Release(state);
}

// True only when an exception is pending and is TypeError or a subclass of it;
// PyErr_GivenExceptionMatches performs the subclass test.
int SWIG_Python_TypeErrorOccurred() {
  PyObject *error = PyErr_Occurred();
  return error && PyErr_GivenExceptionMatches(error, PyExc_TypeError);
}

// With no pending TypeError this simply raises one. For example, a pending "expected int" plus the
// message "in method f" becomes "expected int\nAdditional information:\nin method f". A pending
// TypeError with no value prints as "None".
void SWIG_Python_RaiseOrModifyTypeError(const char *message) {
  if (!SWIG_Python_TypeErrorOccurred()) {
    PyErr_SetString(PyExc_TypeError, message);
    return;
  }
  // Extend the pending TypeError, keeping its type and traceback.
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyObject *newvalue = PyUnicode_FromFormat("%S\nAdditional information:\n%s", value ? value : Py_None, message);
  if (newvalue) {
    // The old value is released only once the replacement exists. PyErr_Restore takes over the
    // references to type, newvalue and traceback.
    Py_XDECREF(value);
    PyErr_Restore(type, newvalue, traceback);
  } else {
    // If formatting fails, the fetched error is put back unchanged, replacing the error raised by
    // the formatting call.
    PyErr_Restore(type, value, traceback);
  }
}

// Returns 0 with an exception set on failure, and a nonzero value on success. objs needs room for
// max entries. For example, with min 1 and max 3, a 2-tuple fills objs[0] and objs[1], nulls
// objs[2] and returns 3.
Py_ssize_t SWIG_Python_UnpackTuple(PyObject *args, const char *name, Py_ssize_t min, Py_ssize_t max,
                                   PyObject **objs) {
  // A null argument list is accepted only when no arguments are allowed at all.
  if (!args) {
    if (!min && !max) return 1;
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got none", name, (min == max ? "" : "at least "),
                 static_cast<int>(min));
    return 0;
  }
  if (!PyTuple_Check(args)) {
    // A lone non-tuple object counts as the single argument when the range admits one.
    if (min <= 1 && max >= 1) {
      objs[0] = args;
      for (Py_ssize_t i = 1; i < max; ++i) objs[i] = nullptr;
      return 2;
    }
    PyErr_SetString(PyExc_SystemError, "UnpackTuple() argument list is not a tuple");
    return 0;
  }
  Py_ssize_t l = PyTuple_GET_SIZE(args);
  if (l < min) {
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %zd", name, (min == max ? "" : "at least "),
                 static_cast<int>(min), l);
    return 0;
  }
  if (l > max) {
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %zd", name, (min == max ? "" : "at most "),
                 static_cast<int>(max), l);
    return 0;
  }
  Py_ssize_t i = 0;
  // The stored items are borrowed from the tuple and stay valid only while args is held.
  for (; i < l; ++i) objs[i] = PyTuple_GET_ITEM(args, i);
  for (Py_ssize_t j = l; j < max; ++j) objs[j] = nullptr;
  return i + 1;
}

// Strict UTF-8 when possible; otherwise bytes become lone surrogates, never an error.
static PyObject *sdk_text(const char *s) {
  // A null SDK string becomes an empty Python string instead of an error.
  if (!s) s = "";
  PyObject *v = PyUnicode_FromString(s);
  if (!v) {
    // The strict decode error must be cleared before the retry, or it would stay pending alongside
    // a valid result.
    PyErr_Clear();
    v = PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(std::strlen(s)), "surrogateescape");
  }
  return v;
}

// Takes over the new reference in value. A null value, such as a failed constructor's result, and
// a failed store are both cleared, so one bad attribute never aborts the translation.
static void set_class_attr(const char *name, PyObject *value) {
  if (!value) {
    PyErr_Clear();
    return;
  }
  if (PyObject_SetAttrString(corv_exception, name, value) < 0) PyErr_Clear();
  Py_DECREF(value);
}

// The attributes are set on the exception class itself, not on an instance, so they hold the
// values of the most recently raised SDK exception.
void SWIG_Corv_RaiseException(const Corvantis::Exception &e) {
  // Used before the class exists or when creating it failed: the SDK text is raised as a plain
  // RuntimeError.
  if (!corv_exception) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return;
  }
  set_class_attr("errorcode", PyLong_FromLong(e.GetError()));
  set_class_attr("message", sdk_text(e.GetErrorMessage()));
  set_class_attr("fullmessage", sdk_text(e.GetFullErrorMessage()));
  PyObject *text = sdk_text(e.what());
  // Without this text nothing is raised, but the attributes above have already been updated.
  if (!text) return;  // MemoryError pending
  PyErr_SetObject(corv_exception, text);
  Py_DECREF(text);
}
