// The director base: ownership lock, destruction, error texts and the registrations that
// keep registered Python handlers alive.
#include "director.h"

#include <map>
#include <tuple>
#include <vector>

namespace Swig {

// Created when the shared library is loaded (the interpreter is running by then).
PyThread_type_lock swig_mutex_own = PyThread_allocate_lock();

namespace {

// (registrar, kind, director) -> number of registrations. Guarded by the interpreter lock.
using Key = std::tuple<const void *, int, const Director *>;
std::map<Key, size_t> &registrations() {
  static auto *m = new std::map<Key, size_t>();  // outlives module teardown
  return *m;
}
std::map<const Director *, size_t> &totals() {
  static auto *m = new std::map<const Director *, size_t>();
  return *m;
}

// Called with the lock held; returns the instance whose reference the caller must drop.
PyObject *forget_one(const Director *d) {
  auto &t = totals();
  auto it = t.find(d);
  if (it == t.end()) return nullptr;
  if (--it->second) return nullptr;
  t.erase(it);
  return d->swig_get_self();
}

}  // namespace

Director::~Director() {
  std::vector<PyObject *> drop;
  SWIG_Python_Thread_Block block;
  // A director deleted while still registered (the SDK let it go on its own, or native
  // code deleted it): its registrations end here.
  if (totals().count(this)) {
    auto &r = registrations();
    for (auto it = r.begin(); it != r.end();) {
      if (std::get<2>(it->first) == this)
        it = r.erase(it);
      else
        ++it;
    }
    totals().erase(this);
    drop.push_back(swig_self);
  }
  if (swig_disown_flag) drop.push_back(swig_self);
  for (PyObject *o : drop) Py_XDECREF(o);
  block.end();
  {
    // the records themselves, not the objects they describe
    Guard guard(swig_mutex_own);
    swig_owner.clear();
  }
}

std::string director_method_error(const char *method) {
  std::string text = "In method '";
  text += method;
  text += "': ";
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  auto append = [&text](PyObject *o) {
    if (!o) return;
    if (PyBytes_Check(o)) {
      text.append(PyBytes_AS_STRING(o), static_cast<size_t>(PyBytes_GET_SIZE(o)));
      return;
    }
    if (!PyUnicode_Check(o)) return;
    PyObject *b = PyUnicode_AsEncodedString(o, "utf-8", "surrogateescape");
    if (!b) {
      PyErr_Clear();
      return;
    }
    text.append(PyBytes_AS_STRING(b), static_cast<size_t>(PyBytes_GET_SIZE(b)));
    Py_DECREF(b);
  };
  if (type) {
    PyObject *name = PyObject_GetAttrString(type, "__name__");
    if (name) {
      append(name);
      Py_DECREF(name);
    } else {
      PyErr_Clear();
    }
  }
  if (value) {
    PyObject *s = PyObject_Str(value);
    text += ": ";
    if (s) {
      append(s);
      Py_DECREF(s);
    } else {
      PyErr_Clear();
    }
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  return text;
}

void keep_registered(const void *registrar, int kind, const Director *d) {
  if (!d) return;
  SWIG_Python_Thread_Block block;
  ++registrations()[Key(registrar, kind, d)];
  if (totals()[d]++ == 0) Py_XINCREF(d->swig_get_self());
}

bool drop_registered(const void *registrar, int kind, const Director *d) {
  if (!d) return false;
  PyObject *drop = nullptr;
  {
    SWIG_Python_Thread_Block block;
    auto &r = registrations();
    auto it = r.find(Key(registrar, kind, d));
    if (it == r.end()) return false;
    if (--it->second == 0) r.erase(it);
    drop = forget_one(d);
    // dropped last: the release may delete the director
    Py_XDECREF(drop);
  }
  return true;
}

void drop_all_registered(const void *registrar, int kind) {
  SWIG_Python_Thread_Block block;
  std::vector<PyObject *> drop;
  auto &r = registrations();
  for (auto it = r.begin(); it != r.end();) {
    const void *reg = std::get<0>(it->first);
    int k = std::get<1>(it->first);
    if ((registrar && reg != registrar) || (kind && k != kind)) {
      ++it;
      continue;
    }
    const Director *d = std::get<2>(it->first);
    for (size_t n = it->second; n; --n)
      if (PyObject *o = forget_one(d)) drop.push_back(o);
    it = r.erase(it);
  }
  for (PyObject *o : drop) Py_XDECREF(o);
}

size_t registered_count(const Director *d) {
  SWIG_Python_Thread_Block block;
  auto it = totals().find(d);
  return it == totals().end() ? 0 : it->second;
}

}  // namespace Swig
