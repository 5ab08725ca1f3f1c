// The global-variable object cvar and the static SDK variables it exposes.
#include "cvar.h"

#include "runtime_internal.h"

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// ------------------------------------------------------------------ swigvarlink type

static void swig_varlink_dealloc(PyObject *o) {
  // Frees every node and the name copy that SWIG_Python_addvarlink allocated with malloc; the
  // getter and setter function pointers are not owned and are left alone.
  swig_varlinkobject *v = reinterpret_cast<swig_varlinkobject *>(o);
  swig_globalvar *var = v->vars;
  while (var) {
    swig_globalvar *n = var->next;
    std::free(var->name);
    std::free(var);
    var = n;
  }
  // The object came from PyObject_New on a type without the GC flag, so PyObject_Free is the
  // matching release.
  PyObject_Free(o);
}

static PyObject *swig_varlink_repr(PyObject *) { return PyUnicode_FromString("<Swig global variables>"); }

// Builds "(name, name)" in list order, which is newest-first: adding EVENT_TIMEOUT_NONE and then
// EVENT_TIMEOUT_INFINITE prints "(EVENT_TIMEOUT_INFINITE, EVENT_TIMEOUT_NONE)".
static PyObject *swig_varlink_str(PyObject *o) {
  swig_varlinkobject *v = reinterpret_cast<swig_varlinkobject *>(o);
  PyObject *str = PyUnicode_FromString("(");
  for (swig_globalvar *var = v->vars; var && str; var = var->next) {
    // Every name but the last gets a ", " suffix, so no trailing separator is left.
    PyObject *part = PyUnicode_FromFormat(var->next ? "%s, " : "%s", var->name);
    if (!part) {
      Py_CLEAR(str);
      break;
    }
    PyObject *joined = PyUnicode_Concat(str, part);
    Py_DECREF(part);
    // Py_SETREF drops the previous string; a failed concat leaves str null, which ends the loop.
    Py_SETREF(str, joined);
  }
  // Any failure above returns null with the Python error already set.
  if (!str) return nullptr;
  PyObject *close = PyUnicode_FromString(")");
  if (!close) {
    Py_DECREF(str);
    return nullptr;
  }
  PyObject *joined = PyUnicode_Concat(str, close);
  Py_DECREF(str);
  Py_DECREF(close);
  return joined;
}

// The variable named exactly like the attribute (embedded zero bytes included), or null.
static swig_globalvar *find_var(PyObject *o, PyObject *name, bool *failed) {
  *failed = false;
  Py_ssize_t len = 0;
  // The returned length counts embedded zero bytes. A conversion failure such as lone surrogates
  // already sets its own error, so the TypeError is only raised for non-str names.
  const char *n = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &len) : nullptr;
  if (!n) {
    if (!PyErr_Occurred())
      PyErr_Format(PyExc_TypeError, "attribute name must be string, not '%.200s'", Py_TYPE(name)->tp_name);
    *failed = true;
    return nullptr;
  }
  swig_varlinkobject *v = reinterpret_cast<swig_varlinkobject *>(o);
  for (swig_globalvar *var = v->vars; var; var = var->next) {
    // Stored names are C strings, so a name with an embedded zero never matches:
    // "gcstring_npos\0x" has length 15 against 13. The first match wins, and since the list is
    // newest-first, a later variable with the same name shadows an earlier one.
    if (std::strlen(var->name) == static_cast<size_t>(len) && std::memcmp(var->name, n, len) == 0) return var;
  }
  return nullptr;
}

static PyObject *swig_varlink_getattro(PyObject *o, PyObject *name) {
  bool failed;
  swig_globalvar *var = find_var(o, name, &failed);
  if (failed) return nullptr;
  PyObject *res = var ? var->get_attr() : nullptr;
  // Covers both an unknown name and a getter that returned null without setting an error.
  if (!res && !PyErr_Occurred()) PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%U'", name);
  return res;
}

static int swig_varlink_setattro(PyObject *o, PyObject *name, PyObject *value) {
  bool failed;
  swig_globalvar *var = find_var(o, name, &failed);
  if (failed) return -1;
  // Setters return 0 on success and 1 on failure. An unknown name is mapped to 1 here so it takes
  // the same AttributeError path.
  int res = var ? var->set_attr(value) : 1;
  // Read-only setters set their own AttributeError first, and that error is kept.
  if (res == 1 && !PyErr_Occurred()) PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%U'", name);
  return res == 0 ? 0 : -1;
}

PyTypeObject *swig_varlink_type() {
  // The lambda runs once under static initialisation. A PyType_Ready failure is remembered as
  // null, and every later call returns null as well.
  static PyTypeObject *type = [] {
    // The type object has static storage because instances refer to it for the life of the
    // process.
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    t.tp_name = "swigvarlink";
    t.tp_basicsize = sizeof(swig_varlinkobject);
    t.tp_dealloc = swig_varlink_dealloc;
    t.tp_repr = swig_varlink_repr;
    t.tp_str = swig_varlink_str;
    // Every attribute goes through the variable list: no generic lookup.
    t.tp_getattro = swig_varlink_getattro;
    t.tp_setattro = swig_varlink_setattro;
    // No GC flag is set, which matches the PyObject_New and PyObject_Free pair.
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Swig var link object";
    if (PyType_Ready(&t) < 0) return static_cast<PyTypeObject *>(nullptr);
    return &t;
  }();
  return type;
}

static PyObject *SWIG_Python_newvarlink() {
  PyTypeObject *t = swig_varlink_type();
  if (!t) return nullptr;
  swig_varlinkobject *result = PyObject_New(swig_varlinkobject, t);
  // PyObject_New does not zero the extra fields, so the list must start empty here.
  if (result) result->vars = nullptr;
  return reinterpret_cast<PyObject *>(result);
}

PyObject *SWIG_globals() {
  static PyObject *globals = nullptr;  // one strong reference kept for the process
  // A failed creation leaves globals null, so the next call tries again.
  if (!globals) globals = SWIG_Python_newvarlink();
  return globals;
}

void SWIG_Python_addvarlink(PyObject *p, const char *name, PyObject *(*get_attr)(void),
                            int (*set_attr)(PyObject *)) {
  swig_varlinkobject *v = reinterpret_cast<swig_varlinkobject *>(p);
  swig_globalvar *gv = static_cast<swig_globalvar *>(std::malloc(sizeof(swig_globalvar)));
  if (!gv) return;
  size_t size = std::strlen(name) + 1;
  // The name is copied, so the caller's buffer may be temporary.
  gv->name = static_cast<char *>(std::malloc(size));
  if (!gv->name) {
    std::free(gv);
    return;
  }
  std::memcpy(gv->name, name, size);
  gv->get_attr = get_attr;
  gv->set_attr = set_attr;
  // New entries go at the head, so lookups and str() see the most recent addition first.
  gv->next = v->vars;
  v->vars = gv;
}

// ------------------------------------------------------------------ the variables

static const uint64_t kEventTimeoutNone = 0;
// Every bit set, the largest uint64_t value.
static const uint64_t kEventTimeoutInfinite = 0xFFFFFFFFFFFFFFFFULL;

// Converts from unsigned long long so the full 64-bit value survives.
static PyObject *EVENT_TIMEOUT_NONE_get() { return PyLong_FromUnsignedLongLong(kEventTimeoutNone); }
static int EVENT_TIMEOUT_NONE_set(PyObject *) {
  PyErr_SetString(PyExc_AttributeError, "Variable EVENT_TIMEOUT_NONE is read-only.");
  // Returns 1 with the error already set, which swig_varlink_setattro turns into -1 without
  // replacing the message.
  return 1;
}
static PyObject *EVENT_TIMEOUT_INFINITE_get() { return PyLong_FromUnsignedLongLong(kEventTimeoutInfinite); }
static int EVENT_TIMEOUT_INFINITE_set(PyObject *) {
  PyErr_SetString(PyExc_AttributeError, "Variable EVENT_TIMEOUT_INFINITE is read-only.");
  return 1;
}

static PyObject *gcstring_npos_get() { return PyLong_FromSize_t(Corvantis::GenICam::gcstring::npos); }
static int gcstring_npos_set(PyObject *) {
  PyErr_SetString(PyExc_AttributeError, "Variable gcstring_npos is read-only.");
  return 1;
}

// Sets a uint16_t SDK variable; 0 on success, 1 with the error set.
static int set_uint16(uint16_t &target, PyObject *value, const char *name, const char *msg) {
  // A null value means a Python del statement on the attribute.
  if (!value) {
    PyErr_Format(PyExc_AttributeError, "Variable %s cannot be deleted.", name);
    return 1;
  }
  unsigned short v;
  int res = SWIG_AsVal_unsigned_SS_short(value, &v);
  if (!SWIG_IsOK(res)) {
    // SWIG_ArgError picks the exception type from the conversion result, and msg names the
    // variable and its type.
    SWIG_Error(SWIG_ArgError(res), msg);
    return 1;
  }
  // The target is written only after a successful conversion, so a rejected assignment keeps the
  // old value.
  target = static_cast<uint16_t>(v);
  return 0;
}

static const char kMmMsg[] =
    "in variable 'Corvantis::ImageUtilityStereo::maxDepthThresholdInMm' of type 'uint16_t'";
static const char kMeterMsg[] =
    "in variable 'Corvantis::ImageUtilityStereo::maxDepthThresholdInMeter' of type 'uint16_t'";

static PyObject *maxDepthThresholdInMm_get() {
  // Every uint16_t value fits in an unsigned long.
  return PyLong_FromUnsignedLong(Corvantis::ImageUtilityStereo::maxDepthThresholdInMm);
}
static int maxDepthThresholdInMm_set(PyObject *value) {
  return set_uint16(Corvantis::ImageUtilityStereo::maxDepthThresholdInMm, value,
                    "ImageUtilityStereo_maxDepthThresholdInMm", kMmMsg);
}
static PyObject *maxDepthThresholdInMeter_get() {
  return PyLong_FromUnsignedLong(Corvantis::ImageUtilityStereo::maxDepthThresholdInMeter);
}
static int maxDepthThresholdInMeter_set(PyObject *value) {
  return set_uint16(Corvantis::ImageUtilityStereo::maxDepthThresholdInMeter, value,
                    "ImageUtilityStereo_maxDepthThresholdInMeter", kMeterMsg);
}

void SWIG_Corv_AddEventTimeoutVars(PyObject *cvar) {
  // Each call prepends, so these two show in reverse of this order.
  SWIG_Python_addvarlink(cvar, "EVENT_TIMEOUT_NONE", EVENT_TIMEOUT_NONE_get, EVENT_TIMEOUT_NONE_set);
  SWIG_Python_addvarlink(cvar, "EVENT_TIMEOUT_INFINITE", EVENT_TIMEOUT_INFINITE_get, EVENT_TIMEOUT_INFINITE_set);
}

void SWIG_Corv_AddGcstringVars(PyObject *cvar) {
  SWIG_Python_addvarlink(cvar, "gcstring_npos", gcstring_npos_get, gcstring_npos_set);
}

void SWIG_Corv_AddStereoVars(PyObject *cvar) {
  SWIG_Python_addvarlink(cvar, "ImageUtilityStereo_maxDepthThresholdInMm", maxDepthThresholdInMm_get,
                         maxDepthThresholdInMm_set);
  SWIG_Python_addvarlink(cvar, "ImageUtilityStereo_maxDepthThresholdInMeter", maxDepthThresholdInMeter_get,
                         maxDepthThresholdInMeter_set);
}

// ------------------------------------------------------------------ the flat functions

PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMm_get(PyObject *, PyObject *) {
  // The positional argument tuple is ignored.
  return maxDepthThresholdInMm_get();
}

PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMm_set(PyObject *, PyObject *arg) {
  if (!arg) return nullptr;
  // A non-zero result means the Python error is set, so returning null raises it.
  if (set_uint16(Corvantis::ImageUtilityStereo::maxDepthThresholdInMm, arg,
                 "ImageUtilityStereo_maxDepthThresholdInMm", kMmMsg))
    return nullptr;
  // On success the new value is already stored, and the call returns None.
  Py_RETURN_NONE;
}

PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_get(PyObject *, PyObject *) {
  return maxDepthThresholdInMeter_get();
}

PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_set(PyObject *, PyObject *arg) {
  if (!arg) return nullptr;
  if (set_uint16(Corvantis::ImageUtilityStereo::maxDepthThresholdInMeter, arg,
                 "ImageUtilityStereo_maxDepthThresholdInMeter", kMeterMsg))
    return nullptr;
  Py_RETURN_NONE;
}
