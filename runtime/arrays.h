// numpy argument helpers: turn a Python array or sequence into a contiguous array of one
// element type, and check its dimensions and shape. Every call needs the interpreter lock.
#pragma once

#include "numpy_api.h"

namespace corv {

// Names used in the messages: numpy type names by type number, Python kinds by object.
const char *typecode_string(int typecode);
const char *pytype_string(PyObject *obj);

// The array itself when it already has the element type; otherwise NULL with TypeError
// "Array of type '%s' required.  ...".
PyArrayObject *obj_to_array_no_conversion(PyObject *input, int typecode);

// The array itself when its element type matches (is_new 0), else a new array converted
// by numpy (is_new 1). NULL with numpy's error when it cannot convert.
PyArrayObject *obj_to_array_allow_conversion(PyObject *input, int typecode, int *is_new);

// As above, then copied to a C-contiguous array when it is not one. At most one new
// array remains; is_new tells whether the caller must release it.
PyArrayObject *obj_to_array_contiguous_allow_conversion(PyObject *input, int typecode, int *is_new);

// Checks, each false with TypeError set:
//   "Array must have %d dimensions.  Given array has %d dimensions"
//   "Array must have shape of %s.  Given array has shape of %s" (-1 in size: any length)
bool require_dimensions(PyArrayObject *ary, int exact_dimensions);
bool require_size(PyArrayObject *ary, const npy_intp *size, int n);

// A one-dimensional, contiguous argument array of one element type, released by scope.
class ArrayArg {
 public:
  ArrayArg() = default;
  ArrayArg(const ArrayArg &) = delete;
  ArrayArg &operator=(const ArrayArg &) = delete;
  ~ArrayArg();

  // Converts o (any length); false with the Python error set.
  bool conv_1d(PyObject *o, int typecode);
  const void *data() const;
  npy_intp size() const;

  // numpy array (or subclass), or any object passing the sequence protocol.
  static bool check(PyObject *o);

 private:
  PyArrayObject *ary_ = nullptr;
  int is_new_ = 0;
};

}  // namespace corv
