// Exceptions thrown by director code back to the SDK caller. Each constructor sets the
// Python error first (unless one is already pending), so a wrapper that catches it only
// has to return NULL.
#pragma once

#include "threads.h"

#include <exception>
#include <string>

namespace Swig {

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

}  // namespace Swig
