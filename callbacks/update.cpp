// Firmware update wrappers the generator cannot express: the command-line list, the
// vector of strings and the raw callback addresses.
#include "wrap.h"
#include "wrap_index.h"

#include <cstdio>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

// A callback address must lie in executable memory: anything else would crash the
// updating thread at the first call. Where the mappings cannot be read, the address is
// taken on trust.
bool is_code_address(const void *p) {
  std::FILE *f = std::fopen("/proc/self/maps", "re");
  if (!f) return true;
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  bool found = false;
  char line[512];
  while (!found && std::fgets(line, sizeof line, f)) {
    unsigned long lo = 0, hi = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &lo, &hi, perms) == 3)
      found = a >= lo && a < hi && perms[2] == 'x';
  }
  std::fclose(f);
  return found;
}

// PyLong_AsVoidPtr, then the address check; false with the Python error set.
bool callback_address(PyObject *o, const char *name, void **out) {
  void *p = PyLong_AsVoidPtr(o);
  if (!p && PyErr_Occurred()) return false;
  if (p && !is_code_address(p)) {
    PyErr_Format(PyExc_ValueError, "in method '%s', argument 1: %p is not the address of a native function",
                 name, p);
    return false;
  }
  *out = p;
  return true;
}

}  // namespace

PyObject *_wrap_UpdateFirmwareConsole(PyObject *, PyObject *args) {
  static const char msg[] = "in method 'UpdateFirmwareConsole', argument 1 of type 'int ARGC, char **ARGV'";
  if (!args) return NULL;
  PyErr_Clear();
  int argc = 0;
  char **argv = nullptr;
  // a list or tuple of str or None only: a wrapped char ** carries no count
  int res = SWIG_AsArgcArgv(args, &argc, &argv);
  if (!SWIG_IsOK(res)) {
    SWIG_Error(res == SWIG_MemoryError ? res : SWIG_TypeError, msg);
    return NULL;
  }
  int r = 0;
  bool ok = corv::call<corv::kDefault>([&] { r = CorvUpdate::UpdateFirmwareConsole(argc, argv); });
  SWIG_FreeArgcArgv(argc, argv);
  if (!ok) return NULL;
  return PyLong_FromLong(r);
}

PyObject *_wrap_UpdateFirmware(PyObject *, PyObject *args) {
  if (!args) return NULL;
  void *vp = nullptr;
  int res = SWIG_ConvertPtr(args, &vp, SWIGTYPE_p_std__vectorT_std__string_t, 0);
  if (!SWIG_IsOK(res)) {
    SWIG_Error(SWIG_ArgError(res), "in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'");
    return NULL;
  }
  if (!vp) {
    PyErr_SetString(PyExc_ValueError,
                    "invalid null reference in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'");
    return NULL;
  }
  // copied while the interpreter lock keeps the Python side from touching it
  std::vector<std::string> copy;
  try {
    copy = *static_cast<const std::vector<std::string> *>(vp);
  } catch (std::bad_alloc &) {
    return PyErr_NoMemory();
  }
  int r = 0;
  if (!corv::call<corv::kDefault>([&] { r = CorvUpdate::UpdateFirmware(copy); })) return NULL;
  return PyLong_FromLong(r);
}

PyObject *_wrap_CorvUpdate_SetProgCallback(PyObject *, PyObject *args) {
  if (!args) return NULL;
  void *p = nullptr;
  if (!callback_address(args, "CorvUpdate_SetProgCallback", &p)) return NULL;
  auto fn = reinterpret_cast<CorvUpdate::UpdatorProgressCallback>(p);
  if (!corv::call<corv::kDefault>([&] { CorvUpdate::SetProgressCallback(fn); })) return NULL;
  Py_RETURN_NONE;
}

PyObject *_wrap_CorvUpdate_SetMsgCallback(PyObject *, PyObject *args) {
  if (!args) return NULL;
  void *p = nullptr;
  if (!callback_address(args, "CorvUpdate_SetMsgCallback", &p)) return NULL;
  auto fn = reinterpret_cast<CorvUpdate::UpdatorMessageCallback>(p);
  if (!corv::call<corv::kDefault>([&] { CorvUpdate::SetMessageCallback(fn); })) return NULL;
  Py_RETURN_NONE;
}
