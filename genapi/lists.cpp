// Indexing of the GenICam value lists and of the string list. Past the end the SDK
// throws; that becomes IndexError "Index out of bounds" (not CorvantisException), so
// that Python iteration over these objects stops at the end.
#include "wrap.h"
#include "wrap_index.h"

namespace {

// Shared body of the two value-list indexers. It unpacks exactly two arguments (list, index),
// converts both, and calls get inside corv::call. Any Corvantis::Exception that get throws becomes
// IndexError. V is the list type; Get reads one element, and its return type sets the Python
// result type.
template <class V, class Get>
PyObject *getitem(PyObject *args, const char *name, swig_type_info *ty, const char *msg1,
                  const char *null1, const char *msg2, Get get) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, name, 2, 2, o)) return NULL;
  corv::Ref<V> a1;
  if (!a1.conv(o[0], ty, msg1, null1)) return NULL;
  corv::Val<size_t, unsigned long> a2;
  if (!a2.conv(o[1], msg2)) return NULL;
  // r takes the reader's own return type (long long or double below) and is value-initialised, so
  // it holds a defined value when get throws.
  decltype(get(a1.v(), size_t{0})) r{};
  bool out_of_range = false;
  if (!corv::call<corv::kRelease>([&] {
        // The SDK exception is caught inside the lambda, so corv::call never sees it. Any other
        // failure still makes corv::call return false, and the wrapper then returns NULL with the
        // error already set.
        try {
          r = get(a1.v(), a2.v);
        } catch (Corvantis::Exception &) {
          out_of_range = true;
        }
      }))
    return NULL;
  // Only an index the SDK rejected lands here. For example, index 3 on a three-element list sets
  // out_of_range, and Python iteration stops on the IndexError.
  if (out_of_range) {
    PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    return NULL;
  }
  return corv::from(r);
}

}  // namespace

PyObject *_wrap_int64_autovector_t___getitem__(PyObject *, PyObject *args) {
  return getitem<Corvantis::GenApi::int64_autovector_t>(
      args, "int64_autovector_t___getitem__", SWIGTYPE_p_Corvantis__GenApi__int64_autovector_t,
      "in method 'int64_autovector_t___getitem__', argument 1 of type 'Corvantis::GenApi::int64_autovector_t const *'",
      "invalid null reference in method 'int64_autovector_t___getitem__', argument 1 of type "
      "'Corvantis::GenApi::int64_autovector_t const *'",
      "in method 'int64_autovector_t___getitem__', argument 2 of type 'size_t'",
      [](const Corvantis::GenApi::int64_autovector_t &v, size_t i) { return static_cast<long long>(v[i]); });
}

PyObject *_wrap_double_autovector_t___getitem__(PyObject *, PyObject *args) {
  return getitem<Corvantis::GenApi::double_autovector_t>(
      args, "double_autovector_t___getitem__", SWIGTYPE_p_Corvantis__GenApi__double_autovector_t,
      "in method 'double_autovector_t___getitem__', argument 1 of type 'Corvantis::GenApi::double_autovector_t const *'",
      "invalid null reference in method 'double_autovector_t___getitem__', argument 1 of type "
      "'Corvantis::GenApi::double_autovector_t const *'",
      "in method 'double_autovector_t___getitem__', argument 2 of type 'size_t'",
      [](const Corvantis::GenApi::double_autovector_t &v, size_t i) { return static_cast<double>(v[i]); });
}

// The string list: elements come back as str (strict UTF-8, like every GenICam text).
PyObject *_wrap_gcstring_vector___getitem__(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "gcstring_vector___getitem__", 2, 2, o)) return NULL;
  corv::Ref<Corvantis::GenICam::gcstring_vector> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__GenICam__gcstring_vector,
               "in method 'gcstring_vector___getitem__', argument 1 of type 'Corvantis::GenICam::gcstring_vector const *'",
               "invalid null reference in method 'gcstring_vector___getitem__', argument 1 of type "
               "'Corvantis::GenICam::gcstring_vector const *'"))
    return NULL;
  corv::Val<size_t, unsigned long> a2;
  if (!a2.conv(o[1], "in method 'gcstring_vector___getitem__', argument 2 of type 'size_t'")) return NULL;
  // Unlike getitem, this indexer checks the bound itself instead of catching. For index >= size()
  // (e.g. 2 on a two-element list), r stays empty and becomes IndexError below.
  std::optional<Corvantis::GenICam::gcstring> r;
  if (!corv::call<corv::kRelease>([&] {
        if (a2.v < a1.v().size()) r.emplace(a1.v().at(a2.v));
      }))
    return NULL;
  if (!r) {
    PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    return NULL;
  }
  // *r is read only after the emptiness test, so at() always ran on an index below size().
  return corv::from_gcstring(*r);
}
