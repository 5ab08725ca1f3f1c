// Include this instead of <numpy/arrayobject.h>: every translation unit of the module
// must share the one API table that module initialisation fills (init.cpp defines
// PYCORV_NUMPY_IMPORT before including this; all others see an extern declaration).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#ifndef NPY_NO_DEPRECATED_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#endif
#define NPY_TARGET_VERSION NPY_2_0_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL PyCorv_ARRAY_API
#ifndef PYCORV_NUMPY_IMPORT
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>
