// numpy argument helpers (see arrays.h).
#include "arrays.h"

#include <cstdio>
#include <string>

namespace corv {

namespace {

// Indexed by numpy type number; the order and the count of 24 names must stay in step with the
// bound in typecode_string.
const char *const kTypeNames[] = {
    "bool",       "byte",         "unsigned byte",   "short",          "unsigned short", "int",
    "unsigned int", "long",       "unsigned long",   "long long",      "unsigned long long",
    "float",      "double",       "long double",     "complex float",  "complex double",
    "complex long double", "object", "string",       "unicode",        "void",           "ntypes",
    "notype",     "char"};

// Renders a shape for messages, with -1 shown as a wildcard: {-1, 3} gives "[*,3]".
std::string shape_text(const npy_intp *dims, int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += dims[i] == -1 ? std::string("*") : std::to_string(static_cast<long long>(dims[i]));
  }
  return s + "]";
}

}  // namespace

const char *typecode_string(int typecode) {
  // Numbers outside the table, negative ones included, read as "unknown" instead of indexing past
  // it.
  if (typecode < 0 || typecode > 23) return "unknown";
  return kTypeNames[typecode];
}

// The first matching check wins, so a callable reads as "callable" whatever else it is; a Python
// str is not bytes and reads as "unknown type", and a bool reads as "int".
const char *pytype_string(PyObject *obj) {
  if (!obj) return "C NULL value";
  if (obj == Py_None) return "Python None";
  if (PyCallable_Check(obj)) return "callable";
  if (PyBytes_Check(obj)) return "string";
  if (PyLong_Check(obj)) return "int";
  if (PyFloat_Check(obj)) return "float";
  if (PyDict_Check(obj)) return "dict";
  if (PyList_Check(obj)) return "list";
  if (PyTuple_Check(obj)) return "tuple";
  return "unknown type";
}

PyArrayObject *obj_to_array_no_conversion(PyObject *input, int typecode) {
  if (PyArray_Check(input)) {
    PyArrayObject *ary = reinterpret_cast<PyArrayObject *>(input);
    // The input is returned as it is, with no new reference, so the caller must not release it.
    if (typecode == NPY_NOTYPE || PyArray_EquivTypenums(PyArray_TYPE(ary), typecode)) return ary;
    PyErr_Format(PyExc_TypeError, "Array of type '%s' required.  Array of type '%s' given",
                 typecode_string(typecode), typecode_string(PyArray_TYPE(ary)));
    return NULL;
  }
  PyErr_Format(PyExc_TypeError, "Array of type '%s' required.  A '%s' was given",
               typecode_string(typecode), pytype_string(input));
  return NULL;
}

PyArrayObject *obj_to_array_allow_conversion(PyObject *input, int typecode, int *is_new) {
  *is_new = 0;
  if (PyArray_Check(input)) {
    PyArrayObject *ary = reinterpret_cast<PyArrayObject *>(input);
    // A matching array is returned borrowed even when it is not contiguous; the contiguous variant
    // below handles that.
    if (typecode == NPY_NOTYPE || PyArray_EquivTypenums(PyArray_TYPE(ary), typecode)) return ary;
  }
  // FORCECAST lets numpy cast across kinds, e.g. a float64 array requested as int32 is cast
  // instead of refused; the result is C-contiguous and aligned.
  PyObject *conv = PyArray_FROMANY(input, typecode, 0, 0,
                                   NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST);
  if (!conv) return NULL;
  *is_new = 1;
  return reinterpret_cast<PyArrayObject *>(conv);
}

PyArrayObject *obj_to_array_contiguous_allow_conversion(PyObject *input, int typecode, int *is_new) {
  int new1 = 0;
  PyArrayObject *ary = obj_to_array_allow_conversion(input, typecode, &new1);
  if (!ary) {
    *is_new = 0;
    return NULL;
  }
  if (PyArray_IS_C_CONTIGUOUS(ary)) {
    *is_new = new1;
    return ary;
  }
  // GETCONTIGUOUS returns a new reference, so from here on the result is always owned by the
  // caller.
  PyArrayObject *contiguous = PyArray_GETCONTIGUOUS(ary);
  // the intermediate conversion is dropped: at most one new array remains
  if (new1) Py_DECREF(ary);
  if (!contiguous) {
    *is_new = 0;
    return NULL;
  }
  *is_new = 1;
  return contiguous;
}

bool require_dimensions(PyArrayObject *ary, int exact_dimensions) {
  if (PyArray_NDIM(ary) == exact_dimensions) return true;
  PyErr_Format(PyExc_TypeError, "Array must have %d dimensions.  Given array has %d dimensions",
               exact_dimensions, PyArray_NDIM(ary));
  return false;
}

bool require_size(PyArrayObject *ary, const npy_intp *size, int n) {
  bool ok = PyArray_NDIM(ary) == n;
  for (int i = 0; ok && i < n; ++i)
    if (size[i] != -1 && size[i] != PyArray_DIM(ary, i)) ok = false;
  if (ok) return true;
  std::string want = shape_text(size, n);
  std::string have = shape_text(PyArray_DIMS(ary), PyArray_NDIM(ary));
  PyErr_Format(PyExc_TypeError, "Array must have shape of %s.  Given array has shape of %s",
               want.c_str(), have.c_str());
  return false;
}

ArrayArg::~ArrayArg() {
  // Borrowed inputs (is_new_ 0) are left alone; only an array created for this argument is
  // released.
  if (is_new_) Py_XDECREF(ary_);
}

bool ArrayArg::conv_1d(PyObject *o, int typecode) {
  // If a check below fails, ary_ stays set and the destructor still releases it.
  ary_ = obj_to_array_contiguous_allow_conversion(o, typecode, &is_new_);
  if (!ary_) return false;
  // With a single wildcard, require_size adds nothing beyond the dimension count already checked.
  static const npy_intp any[1] = {-1};
  return require_dimensions(ary_, 1) && require_size(ary_, any, 1);
}

// Before a successful conversion these read as a null pointer and a length of zero.
const void *ArrayArg::data() const { return ary_ ? PyArray_DATA(ary_) : nullptr; }

npy_intp ArrayArg::size() const { return ary_ ? PyArray_SIZE(ary_) : 0; }

// Loose for overload selection: a str also passes as a sequence, and conv_1d decides.
bool ArrayArg::check(PyObject *o) { return PyArray_Check(o) || PySequence_Check(o); }

}  // namespace corv
