// Interpreter-lock scopes used by wrappers (release around SDK calls) and by code that
// may run on SDK threads (take the lock for a scope).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Releases the interpreter lock for the lifetime of the record. end() retakes it early;
// the destructor retakes it if still released, so a native exception unwinding through
// the wrapper gets the lock back before any handler touches Python objects.
struct SWIG_Python_Thread_Allow {
  bool status;
  PyThreadState *save;
  SWIG_Python_Thread_Allow() : status(true), save(PyEval_SaveThread()) {}
  void end() {
    if (status) {
      PyEval_RestoreThread(save);
      status = false;
    }
  }
  ~SWIG_Python_Thread_Allow() { end(); }
  SWIG_Python_Thread_Allow(const SWIG_Python_Thread_Allow &) = delete;
  SWIG_Python_Thread_Allow &operator=(const SWIG_Python_Thread_Allow &) = delete;
};

// True once the interpreter shuts down: SDK threads still delivering events (a program that
// ends with acquisition running) must not take the interpreter lock any more.
inline bool SWIG_Python_Finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return !Py_IsInitialized() || Py_IsFinalizing();
#else
  return !Py_IsInitialized() || _Py_IsFinalizing();
#endif
}

// Takes the interpreter lock from any thread (held or not) for the lifetime of the record.
// During shutdown a thread the interpreter stops while it waits for the lock unwinds
// through here without it: the release is skipped then, but not on the thread that shuts
// the interpreter down and holds the lock (skipping it there left the lock taken for good).
struct SWIG_Python_Thread_Block {
  bool status;
  PyGILState_STATE state;
  SWIG_Python_Thread_Block() : status(true), state(PyGILState_Ensure()) {}
  void end() {
    if (status) {
      if (!SWIG_Python_Finalizing() || PyGILState_Check()) PyGILState_Release(state);
      status = false;
    }
  }
  ~SWIG_Python_Thread_Block() { end(); }
  SWIG_Python_Thread_Block(const SWIG_Python_Thread_Block &) = delete;
  SWIG_Python_Thread_Block &operator=(const SWIG_Python_Thread_Block &) = delete;
};
