// Wrapped-pointer objects, the packed-bytes object and the type registry.
#include "runtime_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The interned "this" string, used as the attribute name that links a proxy to its wrapper. It is
// created on first use and released by SWIG_Python_ReleaseThis.
static PyObject *Swig_This_global = nullptr;
// The cached result of the capsule import. A failed import leaves it null, so the import is tried
// again next time.
static swig_module_info *type_pointer = nullptr;

// Returns a borrowed reference, or null with an error set when interning fails.
PyObject *SWIG_This() {
  if (!Swig_This_global) Swig_This_global = PyUnicode_InternFromString("this");
  return Swig_This_global;
}

void SWIG_Python_ReleaseThis() { Py_CLEAR(Swig_This_global); }

PyObject *SWIG_Python_TypeCache() {
  // Initialised once. If PyDict_New fails, the cache stays null for the process and callers see
  // null.
  static PyObject *cache = PyDict_New();
  return cache;
}

// ------------------------------------------------------------------ SwigPyObject

static const char *type_name_or_unknown(const swig_type_info *ty) {
  const char *name = ty ? SWIG_TypePrettyName(ty) : nullptr;
  return name ? name : "unknown";
}

// For example, a two-link chain gives "<Swig Object of type 'A' at 0x...><Swig Object of type 'B'
// at 0x...>".
static PyObject *SwigPyObject_repr(PyObject *v) {
  // Chains are acyclic (append refuses cycles), so this walk ends.
  PyObject *repr = nullptr;
  for (PyObject *it = v; it; it = reinterpret_cast<SwigPyObject *>(it)->next) {
    SwigPyObject *sobj = reinterpret_cast<SwigPyObject *>(it);
    PyObject *part = PyUnicode_FromFormat("<Swig Object of type '%s' at %p>",
                                          type_name_or_unknown(sobj->ty), (void *)it);
    if (!part) {
      Py_XDECREF(repr);
      return nullptr;
    }
    if (!repr) {
      repr = part;
      continue;
    }
    PyObject *joined = PyUnicode_Concat(repr, part);
    Py_DECREF(repr);
    Py_DECREF(part);
    if (!joined) return nullptr;
    repr = joined;
  }
  return repr;
}

static PyObject *SwigPyObject_repr2(PyObject *v, PyObject *) { return SwigPyObject_repr(v); }

static PyObject *SwigPyObject_long(PyObject *v) {
  // Makes int(obj) give the wrapped native address.
  return PyLong_FromVoidPtr(reinterpret_cast<SwigPyObject *>(v)->ptr);
}

// Only equality is defined, and it compares addresses, not types: two wrappers of one address
// under different types compare equal. Ordering returns NotImplemented.
static PyObject *SwigPyObject_richcompare(PyObject *v, PyObject *w, int op) {
  if ((op != Py_EQ && op != Py_NE) || !SwigPyObject_Check(v) || !SwigPyObject_Check(w))
    Py_RETURN_NOTIMPLEMENTED;
  bool equal = reinterpret_cast<SwigPyObject *>(v)->ptr == reinterpret_cast<SwigPyObject *>(w)->ptr;
  return PyBool_FromLong((op == Py_EQ) == equal);
}

static PyObject *SwigPyObject_disown(PyObject *v, PyObject *) {
  reinterpret_cast<SwigPyObject *>(v)->own = 0;
  Py_RETURN_NONE;
}

static PyObject *SwigPyObject_acquire(PyObject *v, PyObject *) {
  reinterpret_cast<SwigPyObject *>(v)->own = SWIG_POINTER_OWN;
  Py_RETURN_NONE;
}

// Returns the previous ownership as a bool and, given an argument, sets ownership from its truth
// value. For example, own(False) on an owning object returns True and clears ownership.
static PyObject *SwigPyObject_own(PyObject *v, PyObject *args) {
  PyObject *val = nullptr;
  if (!PyArg_UnpackTuple(args, "own", 0, 1, &val)) return nullptr;
  SwigPyObject *sobj = reinterpret_cast<SwigPyObject *>(v);
  PyObject *previous = PyBool_FromLong(sobj->own);
  if (val) {
    int truth = PyObject_IsTrue(val);
    if (truth < 0) {
      Py_XDECREF(previous);
      return nullptr;
    }
    sobj->own = truth ? SWIG_POINTER_OWN : 0;
  }
  return previous;
}

static PyObject *SwigPyObject_append(PyObject *v, PyObject *next) {
  if (!SwigPyObject_Check(next)) {
    PyErr_SetString(PyExc_TypeError, "Attempt to append a non SwigPyObject");
    return nullptr;
  }
  // A cycle would make repr, conversion and deallocation walk the chain for ever.
  for (PyObject *it = next; it; it = reinterpret_cast<SwigPyObject *>(it)->next) {
    if (it == v) {
      PyErr_SetString(PyExc_ValueError, "Attempt to append a SwigPyObject that would form a cycle");
      return nullptr;
    }
  }
  SwigPyObject *sobj = reinterpret_cast<SwigPyObject *>(v);
  Py_INCREF(next);
  // Takes a new reference to next and releases any link it replaces.
  Py_XSETREF(sobj->next, next);
  Py_RETURN_NONE;
}

static PyObject *SwigPyObject_next(PyObject *v, PyObject *) {
  SwigPyObject *sobj = reinterpret_cast<SwigPyObject *>(v);
  if (sobj->next) {
    Py_INCREF(sobj->next);
    return sobj->next;
  }
  Py_RETURN_NONE;
}

// The address whose destroy function is running. The outer value is saved and restored, so nested
// deallocations leave the innermost address visible.
void *SWIG_Python_DyingPointer = nullptr;

static void SwigPyObject_dealloc(PyObject *v) {
  SwigPyObject *sobj = reinterpret_cast<SwigPyObject *>(v);
  // Only an owning wrapper destroys its native object. The other links of the chain are released
  // below either way.
  if (sobj->own == SWIG_POINTER_OWN) {
    swig_type_info *ty = sobj->ty;
    SwigPyClientData *data = ty ? static_cast<SwigPyClientData *>(ty->clientdata) : nullptr;
    PyObject *destroy = data ? data->destroy : nullptr;
    if (destroy) {
      int delargs = data->delargs;
      PyObject *type, *value, *traceback;
      // Destruction runs with no pending exception, and the caller's exception is put back
      // afterwards.
      PyErr_Fetch(&type, &value, &traceback);
      // The destroy function may see this object; keep it alive (and detect a function
      // that stores it) for the duration of the call.
      Py_SET_REFCNT(v, 1);
      Py_INCREF(destroy);
      PyObject *res;
      if (delargs) {
        // A non-owning temporary wrapper, so freeing it never runs a destroy function again.
        PyObject *tmp = SwigPyObject_New(sobj->ptr, ty, 0);
        void *outer = SWIG_Python_DyingPointer;
        SWIG_Python_DyingPointer = sobj->ptr;
        res = tmp ? PyObject_CallOneArg(destroy, tmp) : nullptr;
        SWIG_Python_DyingPointer = outer;
        Py_XDECREF(tmp);
      } else {
        // delargs is 0 only for a one-argument builtin, which is called directly with this object
        // as its argument.
        PyCFunction meth = PyCFunction_GET_FUNCTION(destroy);
        PyObject *mself = PyCFunction_GET_SELF(destroy);
        res = meth(mself, v);
      }
      // Errors cannot leave a deallocator, so they are reported as unraisable.
      if (!res) PyErr_WriteUnraisable(destroy);
      Py_XDECREF(res);
      Py_DECREF(destroy);
      PyErr_Restore(type, value, traceback);
      Py_SET_REFCNT(v, Py_REFCNT(v) - 1);
      if (Py_REFCNT(v) != 0) return;  // the destroy function kept a reference: still alive
    } else {
      // With no destroy function, the native object is not freed; only a warning is printed.
      std::printf("swig/python detected a memory leak of type '%s', no destructor found.\n",
                  type_name_or_unknown(ty));
      std::fflush(stdout);
    }
  }
  Py_CLEAR(sobj->next);
  PyObject_Free(v);
}

static PyMethodDef swigobject_methods[] = {
    {"disown", SwigPyObject_disown, METH_NOARGS, "releases ownership of the pointer"},
    {"acquire", SwigPyObject_acquire, METH_NOARGS, "acquires ownership of the pointer"},
    {"own", SwigPyObject_own, METH_VARARGS, "returns/sets ownership of the pointer"},
    {"append", SwigPyObject_append, METH_O, "appends another 'this' object"},
    {"next", SwigPyObject_next, METH_NOARGS, "returns the next 'this' object"},
    {"__repr__", SwigPyObject_repr2, METH_NOARGS, "returns object representation"},
    {nullptr, nullptr, 0, nullptr}};

PyTypeObject *SwigPyObject_type() {
  static PyNumberMethods as_number = [] {
    PyNumberMethods n{};
    n.nb_int = SwigPyObject_long;
    return n;
  }();
  // Built on first call. A failed PyType_Ready leaves null for good, which callers check. tp_hash
  // makes instances unhashable.
  static PyTypeObject *type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    t.tp_name = "SwigPyObject";
    t.tp_basicsize = sizeof(SwigPyObject);
    t.tp_itemsize = 0;
    t.tp_dealloc = SwigPyObject_dealloc;
    t.tp_repr = SwigPyObject_repr;
    t.tp_as_number = &as_number;
    t.tp_hash = PyObject_HashNotImplemented;
    t.tp_getattro = PyObject_GenericGetAttr;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Swig object carries a C/C++ instance pointer";
    t.tp_richcompare = SwigPyObject_richcompare;
    t.tp_methods = swigobject_methods;
    if (PyType_Ready(&t) < 0) return static_cast<PyTypeObject *>(nullptr);
    return &t;
  }();
  return type;
}

bool SwigPyObject_Check(PyObject *op) {
  PyTypeObject *t = Py_TYPE(op);
  // The name test also accepts a type of the same name from another module, whose objects are then
  // read with this file's SwigPyObject layout.
  return t == SwigPyObject_type() || std::strcmp(t->tp_name, "SwigPyObject") == 0;
}

// Returns a new reference with an empty chain. The ownership value is stored exactly as given.
PyObject *SwigPyObject_New(void *ptr, swig_type_info *ty, int own) {
  PyTypeObject *t = SwigPyObject_type();
  if (!t) return nullptr;
  SwigPyObject *sobj = PyObject_New(SwigPyObject, t);
  if (!sobj) return nullptr;
  sobj->ptr = ptr;
  sobj->ty = ty;
  sobj->own = own;
  sobj->next = nullptr;
  return reinterpret_cast<PyObject *>(sobj);
}

// ------------------------------------------------------------------ SwigPyPacked

char *SWIG_PackData(char *c, const void *ptr, size_t sz) {
  // Writes two lowercase hex digits per byte, high nibble first, with no terminator. For example,
  // the byte 0x3c becomes "3c". The caller provides 2 * sz bytes and gets back the position after
  // them.
  static const char hex[17] = "0123456789abcdef";
  const unsigned char *u = static_cast<const unsigned char *>(ptr);
  for (size_t i = 0; i < sz; ++i) {
    *(c++) = hex[(u[i] & 0xf0) >> 4];
    *(c++) = hex[u[i] & 0xf];
  }
  return c;
}

static bool SwigPyPacked_Check(PyObject *op) {
  PyTypeObject *t = Py_TYPE(op);
  return t == SwigPyPacked_type() || std::strcmp(t->tp_name, "SwigPyPacked") == 0;
}

// "_" + hex bytes, or false when it would not fit the 1024-byte buffer.
static bool packed_hex(const SwigPyPacked *v, char *buff, size_t bsz) {
  // One byte for '_' and one for the terminator. For example, 511 data bytes need exactly 1024 and
  // fit, while 512 do not.
  if (2 * v->size + 2 > bsz) return false;
  char *r = buff;
  *(r++) = '_';
  r = SWIG_PackData(r, v->pack, v->size);
  *r = 0;
  return true;
}

static PyObject *SwigPyPacked_repr(PyObject *o) {
  SwigPyPacked *v = reinterpret_cast<SwigPyPacked *>(o);
  const char *name = v->ty && v->ty->name ? v->ty->name : "unknown";
  char result[1024];
  if (packed_hex(v, result, sizeof(result)))
    return PyUnicode_FromFormat("<Swig Packed at %s%s>", result, name);
  return PyUnicode_FromFormat("<Swig Packed %s>", name);
}

static PyObject *SwigPyPacked_str(PyObject *o) {
  SwigPyPacked *v = reinterpret_cast<SwigPyPacked *>(o);
  const char *name = v->ty && v->ty->name ? v->ty->name : "unknown";
  char result[1024];
  if (packed_hex(v, result, sizeof(result))) return PyUnicode_FromFormat("%s%s", result, name);
  return PyUnicode_FromString(name);
}

static void SwigPyPacked_dealloc(PyObject *o) {
  if (SwigPyPacked_Check(o)) std::free(reinterpret_cast<SwigPyPacked *>(o)->pack);
  PyObject_Free(o);
}

PyTypeObject *SwigPyPacked_type() {
  static PyTypeObject *type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    t.tp_name = "SwigPyPacked";
    t.tp_basicsize = sizeof(SwigPyPacked);
    t.tp_dealloc = SwigPyPacked_dealloc;
    t.tp_repr = SwigPyPacked_repr;
    t.tp_str = SwigPyPacked_str;
    t.tp_getattro = PyObject_GenericGetAttr;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Swig object carries a C/C++ instance pointer";
    if (PyType_Ready(&t) < 0) return static_cast<PyTypeObject *>(nullptr);
    return &t;
  }();
  return type;
}

PyObject *SwigPyPacked_New(void *ptr, size_t size, swig_type_info *ty) {
  PyTypeObject *t = SwigPyPacked_type();
  if (!t) return nullptr;
  SwigPyPacked *sobj = PyObject_New(SwigPyPacked, t);
  if (!sobj) return nullptr;
  // Allocates at least one byte, so pack is never null even for size 0.
  void *pack = std::malloc(size ? size : 1);
  if (!pack) {
    PyObject_Free(sobj);
    // Sets MemoryError and returns null.
    return PyErr_NoMemory();
  }
  if (size) std::memcpy(pack, ptr, size);
  sobj->pack = pack;
  sobj->ty = ty;
  sobj->size = size;
  return reinterpret_cast<PyObject *>(sobj);
}

// ------------------------------------------------------------------ finding and converting

SwigPyObject *SWIG_Python_GetSwigThis(PyObject *pyobj) {
  PyObject *name = SWIG_This();
  if (!name) {
    PyErr_Clear();
    return nullptr;
  }
  // Bounded: an object whose "this" leads back to itself must not loop for ever.
  for (int hops = 0; hops < 64; ++hops) {
    if (SwigPyObject_Check(pyobj)) return reinterpret_cast<SwigPyObject *>(pyobj);
    PyObject *obj = PyObject_GenericGetAttr(pyobj, name);
    if (!obj) {
      PyErr_Clear();
      return nullptr;
    }
    // The owner keeps the attribute alive; a value nobody else holds (made afresh by a
    // property) would die with our reference, so it cannot be used.
    bool borrowed_ok = Py_REFCNT(obj) > 1;
    Py_DECREF(obj);
    if (!borrowed_ok) return nullptr;
    pyobj = obj;
  }
  return nullptr;
}

// Finds the entry of ty's cast list whose target has the mangled name c. It returns null for a
// null argument or no match.
swig_cast_info *SWIG_TypeCheck(const char *c, swig_type_info *ty) {
  if (!ty || !c) return nullptr;
  for (swig_cast_info *iter = ty->cast; iter; iter = iter->next) {
    if (!iter->type || !iter->type->name || std::strcmp(iter->type->name, c) != 0) continue;
    // Every entry past the head has a prev link, because casts are linked with prev maintained, so
    // the unlink below is valid.
    if (iter == ty->cast) return iter;
    // Move to the front: the next conversion of this type finds it first.
    iter->prev->next = iter->next;
    if (iter->next) iter->next->prev = iter->prev;
    iter->next = ty->cast;
    iter->prev = nullptr;
    if (ty->cast) ty->cast->prev = iter;
    ty->cast = iter;
    return iter;
  }
  return nullptr;
}

// None yields a null pointer, which is accepted unless SWIG_POINTER_NO_NULL is set. A null ty
// accepts any wrapper. Links of the chain are tried in order, and the first exact type or
// registered cast wins.
int SWIG_Python_ConvertPtrAndOwn(PyObject *obj, void **ptr, swig_type_info *ty, int flags, int *own) {
  if (!obj) return SWIG_ERROR;
  if (obj == Py_None) {
    if (ptr) *ptr = nullptr;
    return (flags & SWIG_POINTER_NO_NULL) ? SWIG_NullReferenceError : SWIG_OK;
  }
  SwigPyObject *sobj = SWIG_Python_GetSwigThis(obj);
  if (own) *own = 0;
  while (sobj) {
    void *vptr = sobj->ptr;
    if (!ty || sobj->ty == ty) {
      if (ptr) *ptr = vptr;
      break;
    }
    swig_cast_info *tc = sobj->ty ? SWIG_TypeCheck(sobj->ty->name, ty) : nullptr;
    if (!tc) {
      sobj = reinterpret_cast<SwigPyObject *>(sobj->next);
      continue;
    }
    if (ptr) {
      int newmemory = 0;
      *ptr = tc->converter ? tc->converter(vptr, &newmemory) : vptr;
      if (newmemory == SWIG_CAST_NEW_MEMORY && own) *own |= SWIG_CAST_NEW_MEMORY;
    }
    break;
  }
  if (!sobj) return SWIG_ERROR;
  if (own) *own |= sobj->own;
  // Passes ownership to the caller, so this wrapper no longer destroys the object when it dies.
  if (flags & SWIG_POINTER_DISOWN) sobj->own = 0;
  return SWIG_OK;
}

int SWIG_Python_SetSwigThis(PyObject *inst, PyObject *swig_this) {
  PyObject *name = SWIG_This();
  if (!name) return -1;
  return PyObject_SetAttr(inst, name, swig_this);
}

// data->newargs holds the class. The instance is made by tp_new with empty arguments, so __init__
// is not run.
PyObject *SWIG_Python_NewShadowInstance(SwigPyClientData *data, PyObject *swig_this) {
  PyTypeObject *cls = reinterpret_cast<PyTypeObject *>(data->newargs);
  if (!cls->tp_new) {
    PyErr_Format(PyExc_TypeError, "cannot create '%s' instances", cls->tp_name);
    return nullptr;
  }
  PyObject *empty_args = PyTuple_New(0);
  if (!empty_args) return nullptr;
  PyObject *empty_kwargs = PyDict_New();
  if (!empty_kwargs) {
    Py_DECREF(empty_args);
    return nullptr;
  }
  PyObject *inst = cls->tp_new(cls, empty_args, empty_kwargs);
  Py_DECREF(empty_kwargs);
  Py_DECREF(empty_args);
  if (!inst) return nullptr;
  if (SWIG_Python_SetSwigThis(inst, swig_this) == -1) {
    Py_DECREF(inst);
    return nullptr;
  }
  // Drops the valid-version-tag flag of the instance's type, invalidating the attribute
  // caches that depend on it (a bare flag clear would leave stale cache entries behind).
  PyType_Modified(Py_TYPE(inst));
  return inst;
}

PyObject *SWIG_Python_NewPointerObj(void *ptr, swig_type_info *type, int flags) {
  // A null pointer always becomes None.
  if (!ptr) Py_RETURN_NONE;
  SwigPyClientData *data = type ? static_cast<SwigPyClientData *>(type->clientdata) : nullptr;
  // Only the SWIG_POINTER_OWN bit of flags is stored.
  PyObject *robj = SwigPyObject_New(ptr, type, flags & SWIG_POINTER_OWN);
  if (!robj) return nullptr;
  // newargs is gone once the shared capsule released the client data (finalisation).
  if (data && data->newargs && !(flags & SWIG_POINTER_NOSHADOW)) {
    PyObject *inst = SWIG_Python_NewShadowInstance(data, robj);
    // The instance holds the wrapper through "this". If the instance could not be made, this
    // release deallocates the wrapper, which runs the destroy function when it owns the pointer.
    Py_DECREF(robj);
    return inst;
  }
  return robj;
}

// ------------------------------------------------------------------ registry lookups

const char *SWIG_TypePrettyName(const swig_type_info *type) {
  // Returns the last '|'-separated spelling, for example "B" from "A|B", and falls back to the
  // mangled name.
  if (!type) return nullptr;
  if (type->str) {
    const char *last = type->str;
    for (const char *s = type->str; *s; ++s)
      if (*s == '|') last = s + 1;
    return last;
  }
  return type->name;
}

// Binary search in each module requires types sorted by strcmp of name. The ring is walked from
// start and stops before end. With start equal to end, the do-while visits each module once.
swig_type_info *SWIG_MangledTypeQueryModule(swig_module_info *start, swig_module_info *end,
                                            const char *name) {
  swig_module_info *iter = start;
  if (!iter || !name) return nullptr;
  do {
    if (iter->size && iter->types) {
      size_t l = 0;
      size_t r = iter->size - 1;
      do {
        size_t i = (l + r) >> 1;
        swig_type_info *ti = iter->types[i];
        const char *iname = ti ? ti->name : nullptr;
        if (!iname) break;
        int compare = std::strcmp(name, iname);
        if (compare == 0) return ti;
        if (compare < 0) {
          // Stops here because r cannot go below 0 in an unsigned size.
          if (i == 0) break;
          r = i - 1;
        } else {
          l = i + 1;
        }
      } while (l <= r);
    }
    iter = iter->next;
  } while (iter && iter != end);
  return nullptr;
}

// Compares [f1, l1) with [f2, l2), blanks on either side ignored.
static int type_name_comp(const char *f1, const char *l1, const char *f2, const char *l2) {
  for (;;) {
    while (f1 != l1 && *f1 == ' ') ++f1;
    while (f2 != l2 && *f2 == ' ') ++f2;
    if (f1 == l1 || f2 == l2) break;
    if (*f1 != *f2) return (*f1 > *f2) ? 1 : -1;
    ++f1;
    ++f2;
  }
  // After one side runs out, the difference in remaining length decides. For example, "unsigned
  // int" equals "unsigned int", and "A *" equals "A*".
  return static_cast<int>((l1 - f1) - (l2 - f2));
}

// True when name equals one of the '|'-separated spellings in str.
static bool type_equiv(const char *str, const char *name) {
  const char *name_end = name + std::strlen(name);
  const char *ne = str;
  while (*ne) {
    const char *nb = ne;
    while (*ne && *ne != '|') ++ne;
    if (type_name_comp(nb, ne, name, name_end) == 0) return true;
    if (*ne) ++ne;
  }
  return false;
}

// Tries an exact mangled name first, then falls back to a linear scan of the readable spellings in
// every module.
swig_type_info *SWIG_TypeQueryModule(swig_module_info *start, swig_module_info *end, const char *name) {
  swig_type_info *ret = SWIG_MangledTypeQueryModule(start, end, name);
  if (ret) return ret;
  swig_module_info *iter = start;
  if (!iter || !name) return nullptr;
  do {
    for (size_t i = 0; iter->types && i < iter->size; ++i) {
      swig_type_info *ti = iter->types[i];
      if (ti && ti->str && type_equiv(ti->str, name)) return ti;
    }
    iter = iter->next;
  } while (iter && iter != end);
  return nullptr;
}

swig_module_info *SWIG_Python_GetModule() {
  if (!type_pointer) {
    type_pointer = static_cast<swig_module_info *>(PyCapsule_Import(SWIG_CAPSULE_NAME, 0));
    if (PyErr_Occurred()) {
      PyErr_Clear();
      type_pointer = nullptr;
    }
  }
  return type_pointer;
}

void SWIG_Python_DestroyModule(PyObject *capsule) {
  // This runs as the capsule destructor and receives the table published by SWIG_Python_SetModule.
  swig_module_info *module = static_cast<swig_module_info *>(PyCapsule_GetPointer(capsule, SWIG_CAPSULE_NAME));
  if (!module) {
    PyErr_Clear();
    return;
  }
  for (size_t i = 0; module->types && i < module->size; ++i) {
    swig_type_info *ty = module->types[i];
    // Only descriptors marked by SWIG_TypeNewClientData have their data cleared.
    if (!ty || !ty->owndata) continue;
    SwigPyClientData *data = static_cast<SwigPyClientData *>(ty->clientdata);
    if (!data) continue;
    // Cleared, not only released: pointer objects that die later must not call through.
    // The destroy function stays: objects still alive now (in cycles, in modules cleared
    // later) die after this and must still delete their native object, quietly.
    Py_CLEAR(data->newraw);
    Py_CLEAR(data->newargs);
  }
  SWIG_Python_ReleaseThis();
}

void SWIG_Python_SetModule(swig_module_info *module) {
  PyObject *runtime_data = PyImport_AddModule(SWIG_RUNTIME_DATA_MODULE);  // borrowed
  // The capsule holds the table and runs SWIG_Python_DestroyModule when it is freed. On success,
  // PyModule_AddObject takes over its reference.
  PyObject *capsule = PyCapsule_New(module, SWIG_CAPSULE_NAME, SWIG_Python_DestroyModule);
  if (capsule && runtime_data) {
    if (PyModule_AddObject(runtime_data, SWIG_CAPSULE_ATTR, capsule) != 0) Py_DECREF(capsule);
  } else {
    Py_XDECREF(capsule);
  }
  // Publishing is best effort: without it this module works with its own table.
  PyErr_Clear();
}

// Only found descriptors are cached, so a miss repeats the full search on every call. Every error
// is cleared, and any failure returns null.
swig_type_info *SWIG_Python_TypeQuery(const char *type) {
  PyObject *cache = SWIG_Python_TypeCache();
  if (!cache || !type) return nullptr;
  PyObject *key = PyUnicode_FromString(type);
  if (!key) {
    PyErr_Clear();
    return nullptr;
  }
  swig_type_info *descriptor = nullptr;
  // The cached capsule is a borrowed reference from the dict.
  PyObject *obj = PyDict_GetItemWithError(cache, key);
  if (obj) {
    descriptor = static_cast<swig_type_info *>(PyCapsule_GetPointer(obj, nullptr));
  } else {
    swig_module_info *head = SWIG_Python_GetModule();
    descriptor = head ? SWIG_TypeQueryModule(head, head, type) : nullptr;
    if (descriptor) {
      obj = PyCapsule_New(descriptor, nullptr, nullptr);
      if (obj) {
        PyDict_SetItem(cache, key, obj);
        Py_DECREF(obj);
      }
    }
  }
  PyErr_Clear();
  Py_DECREF(key);
  return descriptor;
}

swig_type_info *SWIG_pchar_descriptor() {
  static bool init = false;
  static swig_type_info *info = nullptr;
  // The first result is kept even when it is null, so an early miss is never retried.
  if (!init) {
    info = SWIG_Python_TypeQuery("_p_char");
    init = true;
  }
  return info;
}

// ------------------------------------------------------------------ client data and registration

SwigPyClientData *SwigPyClientData_New(PyObject *obj) {
  // The class is stored twice, in klass and newargs, with one reference each.
  if (!obj || !PyType_Check(obj)) return nullptr;
  SwigPyClientData *data = static_cast<SwigPyClientData *>(std::malloc(sizeof(SwigPyClientData)));
  if (!data) return nullptr;
  Py_INCREF(obj);
  data->klass = obj;
  data->newraw = nullptr;
  Py_INCREF(obj);
  data->newargs = obj;
  data->destroy = PyObject_GetAttrString(obj, "__swig_destroy__");
  if (PyErr_Occurred()) {
    PyErr_Clear();
    Py_CLEAR(data->destroy);
  }
  if (data->destroy) {
    // A one-argument builtin gets delargs 0 and is called directly by the deallocator. Any other
    // callable is called with a temporary non-owning wrapper.
    bool builtin_one_arg = PyCFunction_Check(data->destroy) &&
                           (PyCFunction_GET_FLAGS(data->destroy) & METH_O);
    data->delargs = builtin_one_arg ? 0 : 1;
  } else {
    data->delargs = 0;
  }
  data->implicitconv = 0;
  data->pytype = nullptr;
  return data;
}

// Spreads the data to cast targets that need no converter and have no data of their own,
// recursively through their lists.
void SWIG_TypeClientData(swig_type_info *ti, void *clientdata) {
  ti->clientdata = clientdata;
  for (swig_cast_info *cast = ti->cast; cast; cast = cast->next) {
    if (!cast->converter) {
      swig_type_info *tc = cast->type;
      if (tc && !tc->clientdata) SWIG_TypeClientData(tc, clientdata);
    }
  }
}

// owndata marks the descriptor whose data SWIG_Python_DestroyModule clears.
void SWIG_TypeNewClientData(swig_type_info *ti, void *clientdata) {
  SWIG_TypeClientData(ti, clientdata);
  ti->owndata = 1;
}

PyObject *SWIG_Python_RegisterClass(PyObject *args, swig_type_info *ty) {
  PyObject *obj[1] = {nullptr};
  if (!SWIG_Python_UnpackTuple(args, "swigregister", 1, 1, obj)) return nullptr;
  if (!ty) {
    PyErr_SetString(PyExc_SystemError, "swigregister: no type descriptor");
    return nullptr;
  }
  // Results are created through the class's tp_new, so only a class can be registered.
  if (!PyType_Check(obj[0])) {
    PyErr_SetString(PyExc_TypeError, "swigregister expects a class");
    return nullptr;
  }
  SwigPyClientData *data = SwigPyClientData_New(obj[0]);
  if (!data) return PyErr_NoMemory();
  // An earlier registration's data stays allocated: pointer objects may still use it.
  SWIG_TypeNewClientData(ty, data);
  Py_RETURN_NONE;
}

// If the first object already has a wrapper, the second is appended to its chain; otherwise it
// becomes that object's "this". Append failures, including cycles, are raised.
PyObject *SWIG_Python_InitShadowInstance(PyObject *args) {
  PyObject *obj[2] = {nullptr, nullptr};
  if (!SWIG_Python_UnpackTuple(args, "swiginit", 2, 2, obj)) return nullptr;
  SwigPyObject *sthis = SWIG_Python_GetSwigThis(obj[0]);
  if (sthis) {
    PyObject *res = SwigPyObject_append(reinterpret_cast<PyObject *>(sthis), obj[1]);
    if (!res) return nullptr;
    Py_DECREF(res);
  } else {
    if (SWIG_Python_SetSwigThis(obj[0], obj[1]) != 0) return nullptr;
  }
  Py_RETURN_NONE;
}

PyObject *SWIG_PyInstanceMethod_New(PyObject *, PyObject *func) {
  // No proxy docstrings exist, so the callable is always wrapped as it is.
  return PyInstanceMethod_New(func);
}
