// Module entry point: runtime singletons, the type-table ring, numpy, cvar, constants
// and the exception class, in a fixed order.
#define PYCORV_NUMPY_IMPORT
#include "numpy_api.h"

#include "cvar.h"
#include "runtime_internal.h"

#include <cstdlib>
#include <cstring>

// The class created by PyInit__PyCorv. It stays null until then, which SWIG_Corv_RaiseException
// checks, and this global holds one reference of its own.
PyObject *corv_exception = nullptr;
// Set only after _import_array succeeds.
void *PyArray_API_table = nullptr;

// Filled at initialisation; the size follows the generated descriptor table.
swig_module_info swig_module = {swig_types, 0, nullptr, nullptr, nullptr, nullptr};

// Pointer and binary constants: this module defines none.
static swig_const_info swig_const_table[] = {{0, nullptr, 0, 0, nullptr, nullptr}};

// The state size of -1 means the module keeps its state in globals rather than per-module storage.
static PyModuleDef SWIG_module = {
    PyModuleDef_HEAD_INIT, "_PyCorv", nullptr, -1, SwigMethods, nullptr, nullptr, nullptr, nullptr};

// Docstrings that name a pointer constant ("swig_ptr: <name>") get its address and type.
static void SWIG_Python_FixMethods(PyMethodDef *methods, swig_const_info *const_table, swig_type_info **types,
                                   swig_type_info **types_initial) {
  // This module's table holds only its terminator, so the function returns immediately.
  if (!const_table[0].type) return;  // nothing can match
  for (size_t i = 0; methods[i].ml_name; ++i) {
    const char *doc = methods[i].ml_doc;
    const char *c = doc ? std::strstr(doc, "swig_ptr: ") : nullptr;
    if (!c) continue;
    // Skips the 10 characters of "swig_ptr: ".
    const char *name = c + 10;
    swig_const_info *ci = nullptr;
    for (size_t j = 0; const_table[j].type; ++j) {
      // This is a prefix match: the docstring text after the marker only has to begin with the
      // constant's name.
      if (std::strncmp(const_table[j].name, name, std::strlen(const_table[j].name)) == 0) {
        ci = &const_table[j];
        break;
      }
    }
    if (!ci || ci->type != 4 || !ci->pvalue || !ci->ptype) continue;
    // ptype points into swig_types, so the pointer difference is the index of the same descriptor
    // in swig_type_initial.
    swig_type_info *ty = types_initial[ci->ptype - types];
    size_t ldoc = static_cast<size_t>(c - doc);
    // Room for the name, two hex digits per pointer byte, the underscore and the terminator. For
    // example, an 8-byte pointer and a 6-character name give 6 + 16 + 2 = 24, plus ldoc and 10 for
    // the marker.
    size_t lptr = std::strlen(ty->name) + 2 * sizeof(void *) + 2;
    char *ndoc = static_cast<char *>(std::malloc(ldoc + lptr + 10));
    if (!ndoc) continue;
    char *buff = ndoc;
    std::memcpy(buff, doc, ldoc);
    buff += ldoc;
    std::memcpy(buff, "swig_ptr: ", 10);
    buff += 10;
    *(buff++) = '_';
    void *ptr = ci->pvalue;
    buff = SWIG_PackData(buff, &ptr, sizeof(void *));
    std::strcpy(buff, ty->name);
    // The new docstring ends with the type name. Any text that followed the constant's name in the
    // old docstring is not copied.
    methods[i].ml_doc = ndoc;
  }
}

// Type 4 becomes a pointer object and type 5 a packed object, or None when it has no data. Any
// other type, or a failed creation, adds nothing and has its error cleared.
static void SWIG_Python_InstallConstants(PyObject *d, swig_const_info constants[]) {
  for (size_t i = 0; constants[i].type; ++i) {
    PyObject *obj = nullptr;
    swig_type_info *ty = constants[i].ptype ? *constants[i].ptype : nullptr;
    if (constants[i].type == 4) {
      obj = SWIG_Python_NewPointerObj(constants[i].pvalue, ty, 0);
    } else if (constants[i].type == 5) {
      if (constants[i].pvalue) {
        obj = SwigPyPacked_New(constants[i].pvalue, static_cast<size_t>(constants[i].lvalue), ty);
      } else {
        Py_INCREF(Py_None);
        obj = Py_None;
      }
    }
    if (obj) {
      PyDict_SetItemString(d, constants[i].name, obj);
      Py_DECREF(obj);
    } else {
      PyErr_Clear();
    }
  }
}

// Joins (or starts) the ring of type tables shared by modules of this runtime and
// resolves this module's descriptors against the other members.
static void SWIG_InitializeModule() {
  bool init;
  // next is null only on the first call, so only that call sets the sizes and resolves the
  // descriptors below.
  if (!swig_module.next) {
    swig_module.size = swig_type_count;
    swig_module.type_initial = swig_type_initial;
    swig_module.cast_initial = swig_cast_initial;
    swig_module.next = &swig_module;
    init = true;
  } else {
    init = false;
  }

  swig_module_info *module_head = SWIG_Python_GetModule();
  if (!module_head) {
    SWIG_Python_SetModule(&swig_module);
  } else {
    swig_module_info *iter = module_head;
    do {
      // The module is already linked, for example after an earlier failed import; relinking would
      // corrupt the ring.
      if (iter == &swig_module) return;  // already a member
      iter = iter->next;
    } while (iter && iter != module_head);
    // Inserts this module right after the head, which keeps the ring closed.
    swig_module.next = module_head->next;
    module_head->next = &swig_module;
  }
  if (!init) return;

  size_t i = 0;
  for (; i < swig_module.size; ++i) {
    swig_type_info *initial = swig_module.type_initial[i];
    swig_type_info *type = nullptr;
    bool others = swig_module.next != &swig_module;
    // Searches the other modules, starting after this one and stopping before reaching it again.
    if (others) type = SWIG_MangledTypeQueryModule(swig_module.next, &swig_module, initial->name);
    if (type) {
      // A descriptor already registered by another module is shared, and takes this module's class
      // data when this module has some.
      if (initial->clientdata) type->clientdata = initial->clientdata;
    } else {
      type = initial;
    }
    for (swig_cast_info *cast = swig_module.cast_initial[i]; cast && cast->type; ++cast) {
      swig_type_info *ret = nullptr;
      if (others) ret = SWIG_MangledTypeQueryModule(swig_module.next, &swig_module, cast->type->name);
      if (ret) {
        // While this module's own descriptor is in use, the cast entry is pointed at the shared
        // target and still linked in. With a shared descriptor, the entry is dropped if that type
        // already converts to the name.
        if (type == initial) {
          cast->type = ret;
          ret = nullptr;
        } else if (!SWIG_TypeCheck(ret->name, type)) {
          ret = nullptr;
        }
      }
      if (!ret) {
        // Links the cast at the head of the type's doubly linked list, which SWIG_TypeCheck
        // reorders later.
        if (type->cast) {
          type->cast->prev = cast;
          cast->next = type->cast;
        }
        type->cast = cast;
      }
    }
    swig_module.types[i] = type;
  }
  // A null terminator, so the types array needs size + 1 slots.
  swig_module.types[i] = nullptr;
}

// Module creation may be attempted again after a failed import; variables are added once.
static bool cvar_filled = false;

// Returns false, with the exception pending, when allocation or the store fails.
static bool add_int(PyObject *d, const char *name, long value) {
  PyObject *v = PyLong_FromLong(value);
  if (!v) return false;
  int r = PyDict_SetItemString(d, name, v);
  Py_DECREF(v);
  return r == 0;
}

// Creates an Exception subclass with class defaults of errorcode 0 and empty message and
// fullmessage, which SWIG_Corv_RaiseException overwrites. Returns a new reference, or null with an
// error set.
static PyObject *create_exception_class() {
  PyObject *dict = PyDict_New();
  if (!dict) return nullptr;
  PyObject *empty = PyUnicode_FromString("");
  bool ok = empty && add_int(dict, "errorcode", 0) && PyDict_SetItemString(dict, "message", empty) == 0 &&
            PyDict_SetItemString(dict, "fullmessage", empty) == 0;
  Py_XDECREF(empty);
  PyObject *cls = nullptr;
  if (ok) {
    cls = PyErr_NewExceptionWithDoc(
        "_PyCorv.CorvantisException",
        "Exception class for the PyCorv module. This class has these attributes: message, errorcode, fullmessage",
        nullptr, dict);
  }
  Py_DECREF(dict);
  return cls;
}

PyMODINIT_FUNC PyInit__PyCorv(void) {
  // The runtime singletons must exist before any wrapper or descriptor is used. A failure here
  // leaves their creator's error pending.
  if (!SWIG_This()) return nullptr;
  if (!SWIG_Python_TypeCache() || !SwigPyPacked_type() || !SwigPyObject_type()) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "_PyCorv: runtime types unavailable");
    return nullptr;
  }

  // Runs before the module object is created from SwigMethods, so the functions are built with the
  // rewritten docstrings.
  SWIG_Python_FixMethods(SwigMethods, swig_const_table, swig_types, swig_type_initial);

  PyObject *m = PyModule_Create2(&SWIG_module, 1013);
  if (!m) return nullptr;
  PyObject *d = PyModule_GetDict(m);

  // The descriptor table must be resolved before constants create pointer objects that refer to
  // it.
  SWIG_InitializeModule();
  SWIG_Python_InstallConstants(d, swig_const_table);

  if (_import_array() < 0) {
    // numpy's own error is printed, then replaced by an ImportError.
    PyErr_Print();
    PyErr_SetString(PyExc_ImportError, "numpy._core.multiarray failed to import");
    Py_DECREF(m);
    return nullptr;
  }
  PyArray_API_table = static_cast<void *>(PyArray_API);

  PyObject *globals = SWIG_globals();
  if (!globals) {
    PyErr_Clear();
    PyErr_SetString(PyExc_TypeError, "Failure to create SWIG globals.");
    Py_DECREF(m);
    return nullptr;
  }
  // A failed store is not checked here and is cleared near the end.
  PyDict_SetItemString(d, "cvar", globals);
  // The flag is set before any later step can fail, so a retried import never adds the variables a
  // second time.
  bool add_vars = !cvar_filled;
  cvar_filled = true;

  if (add_vars) SWIG_Corv_AddEventTimeoutVars(globals);
  SWIG_RegisterConstants_Definitions(d);

  PyObject *cls = create_exception_class();
  if (!cls) {
    Py_DECREF(m);
    return nullptr;
  }
  // The class is recreated on every initialisation. Py_XSETREF drops the previous class's
  // reference.
  Py_XSETREF(corv_exception, cls);
  // PyModule_AddObject steals a reference only on success. The extra reference is given to it, and
  // is released here on failure, while the global keeps its own.
  Py_INCREF(corv_exception);
  if (PyModule_AddObject(m, "CorvantisException", corv_exception) < 0) {
    Py_DECREF(corv_exception);
    PyErr_Clear();
  }

  SWIG_RegisterConstants_Features(d);
  if (add_vars) SWIG_Corv_AddGcstringVars(globals);
  SWIG_RegisterConstants_Rest(d);
  if (add_vars) SWIG_Corv_AddStereoVars(globals);

  PyErr_Clear();  // failed constant stores are not reported

  // A no-op since 3.9 (threads always initialised) and deprecated; still called.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  PyEval_InitThreads();
#pragma GCC diagnostic pop
  return m;
}
