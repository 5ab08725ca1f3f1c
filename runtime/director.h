// Directors: native subclasses of SDK classes whose virtual methods call the methods of
// the same name on a Python instance. This header has the common base, the lock and
// reference helpers every generated SwigDirector_<Class> uses, and the exceptions thrown
// by director code back to the SDK caller. Each exception constructor sets the Python
// error first (unless one is already pending), so a wrapper that catches it only has to
// return NULL.
#pragma once

#include "threads.h"

#include <pythread.h>

#include <exception>
#include <map>
#include <string>

namespace swig {

// Owns one reference. Safe to destroy on any thread: the release takes the lock itself.
class SwigPtr_PyObject {
 protected:
  PyObject *_obj;

 public:
  SwigPtr_PyObject() : _obj(nullptr) {}
  SwigPtr_PyObject(const SwigPtr_PyObject &item) : _obj(item._obj) {
    SWIG_Python_Thread_Block block;
    Py_XINCREF(_obj);
  }
  SwigPtr_PyObject(PyObject *obj, bool initial_ref = true) : _obj(obj) {
    if (initial_ref) {
      SWIG_Python_Thread_Block block;
      Py_XINCREF(_obj);
    }
  }
  SwigPtr_PyObject &operator=(const SwigPtr_PyObject &item) {
    SWIG_Python_Thread_Block block;
    Py_XINCREF(item._obj);
    Py_XDECREF(_obj);
    _obj = item._obj;
    return *this;
  }
  ~SwigPtr_PyObject() {
    if (!_obj || SWIG_Python_Finalizing()) return;  // shutting down: the reference is left
    SWIG_Python_Thread_Block block;
    Py_XDECREF(_obj);
  }
  operator PyObject *() const { return _obj; }
  PyObject *operator->() const { return _obj; }
};

// Takes over a new reference (no increment).
struct SwigVar_PyObject : SwigPtr_PyObject {
  SwigVar_PyObject(PyObject *obj = nullptr) : SwigPtr_PyObject(obj, false) {}
  SwigVar_PyObject &operator=(PyObject *obj) {
    SWIG_Python_Thread_Block block;
    Py_XDECREF(_obj);
    _obj = obj;
    return *this;
  }
};

}  // namespace swig

namespace Swig {

// ------------------------------------------------------------------ exceptions
class DirectorException : public std::exception {
 protected:
  std::string swig_msg;

 public:
  DirectorException(PyObject *error, const char *hdr = "", const char *msg = "") : swig_msg(hdr) {
    SWIG_Python_Thread_Block block;
    if (msg && msg[0]) {
      swig_msg += " ";
      swig_msg += msg;
    }
    if (!PyErr_Occurred()) PyErr_SetString(error, swig_msg.c_str());
  }
  ~DirectorException() noexcept override = default;
  const char *what() const noexcept override { return swig_msg.c_str(); }
  const char *getMessage() const { return swig_msg.c_str(); }
  [[noreturn]] static void raise(const char *msg) { throw DirectorException(PyExc_RuntimeError, msg); }
};

class DirectorTypeMismatchException : public DirectorException {
 public:
  DirectorTypeMismatchException(PyObject *error, const char *msg = "")
      : DirectorException(error, "SWIG director type mismatch", msg) {}
  DirectorTypeMismatchException(const char *msg = "")
      : DirectorException(PyExc_TypeError, "SWIG director type mismatch", msg) {}
  [[noreturn]] static void raise(PyObject *error, const char *msg) {
    throw DirectorTypeMismatchException(error, msg);
  }
  [[noreturn]] static void raise(const char *msg) { throw DirectorTypeMismatchException(msg); }
};

class DirectorMethodException : public DirectorException {
 public:
  DirectorMethodException(const char *msg = "")
      : DirectorException(PyExc_RuntimeError, "SWIG director method error.", msg) {}
  [[noreturn]] static void raise(const char *msg) { throw DirectorMethodException(msg); }
};

class DirectorPureVirtualException : public DirectorException {
 public:
  DirectorPureVirtualException(const char *msg = "")
      : DirectorException(PyExc_RuntimeError, "SWIG director pure virtual method called", msg) {}
  [[noreturn]] static void raise(const char *msg) { throw DirectorPureVirtualException(msg); }
};

// Thrown instead of calling Python once the interpreter shuts down (no Python error is set:
// there is no interpreter to set it in).
class DirectorFinalizing : public std::exception {
 public:
  const char *what() const noexcept override { return "the Python interpreter is shutting down"; }
  static void check() {
    if (SWIG_Python_Finalizing()) throw DirectorFinalizing();
  }
};

// ------------------------------------------------------------------ ownership records
class GCItem {
 public:
  virtual ~GCItem() {}
  virtual int get_own() const { return 0; }
};

class GCItem_var {
 public:
  GCItem_var(GCItem *item = nullptr) : _item(item) {}
  GCItem_var(const GCItem_var &) = delete;
  GCItem_var &operator=(const GCItem_var &) = delete;
  GCItem_var &operator=(GCItem *item) {
    GCItem *previous = _item;
    _item = item;
    delete previous;
    return *this;
  }
  ~GCItem_var() { delete _item; }
  GCItem *operator->() const { return _item; }

 private:
  GCItem *_item;
};

class GCItem_Object : public GCItem {
 public:
  GCItem_Object(int own) : _own(own) {}
  int get_own() const override { return _own; }

 private:
  int _own;
};

// The ownership lock: created when the module is loaded, held for one map operation.
extern PyThread_type_lock swig_mutex_own;

class Guard {
 public:
  explicit Guard(PyThread_type_lock &mutex) : mutex_(mutex) {
    if (mutex_) PyThread_acquire_lock(mutex_, WAIT_LOCK);
  }
  ~Guard() {
    if (mutex_) PyThread_release_lock(mutex_);
  }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;

 private:
  PyThread_type_lock &mutex_;
};

// ------------------------------------------------------------------ the director base
class Director {
 public:
  explicit Director(PyObject *self) : swig_self(self), swig_disown_flag(false) {}
  virtual ~Director();
  virtual bool swig_get_inner(const char *) const { return true; }
  virtual void swig_set_inner(const char *, bool) const {}

  PyObject *swig_get_self() const { return swig_self; }
  bool swig_disowned() const { return swig_disown_flag; }
  // Ends Python's ownership from the director's side: the director now holds the
  // instance. The interpreter lock is held by the caller. Only the first call counts.
  void swig_disown() const {
    if (!swig_disown_flag) {
      swig_disown_flag = true;
      Py_INCREF(swig_self);
    }
  }

  // Records of pointers a Python override returned with ownership.
  void swig_acquire_ownership_obj(void *vptr, int own) const {
    if (vptr && own) {
      Guard guard(swig_mutex_own);
      swig_owner[vptr] = new GCItem_Object(own);
    }
  }
  int swig_release_ownership(void *vptr) const {
    int own = 0;
    if (vptr) {
      Guard guard(swig_mutex_own);
      auto it = swig_owner.find(vptr);
      if (it != swig_owner.end()) {
        own = it->second->get_own();
        swig_owner.erase(it);
      }
    }
    return own;
  }

 private:
  PyObject *swig_self;
  mutable bool swig_disown_flag;
  mutable std::map<void *, GCItem_var> swig_owner;
};

// Text of the pending Python exception for the director method error:
// "In method '<method>': <TypeName>: <value>". Clears the pending exception.
std::string director_method_error(const char *method);

// ------------------------------------------------------------------ registrations
// While the SDK holds a director (handler registered with a system, interface, camera or
// node), its Python instance is kept alive: registrations take a reference that the
// matching unregistration gives back, so a handler dropped by the program is never
// called after it died. All four take the interpreter lock themselves.
enum RegistrationKind { kEventRegistration = 1, kLoggingRegistration = 2, kNodeRegistration = 3 };
void keep_registered(const void *registrar, int kind, const Director *director);
bool drop_registered(const void *registrar, int kind, const Director *director);
// Drops every registration of that kind with the registrar (kind 0: of any kind;
// registrar null: with any registrar).
void drop_all_registered(const void *registrar, int kind);
// Number of registrations a director still has.
size_t registered_count(const Director *director);

}  // namespace Swig
