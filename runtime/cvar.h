// The cvar object and the static SDK variables behind it.
//
// For the generator: the four flat functions below are defined here (cvar.cpp); the
// method table refers to them by these names. The getters take a positional tuple
// (METH_VARARGS) and ignore it; the setters take one object (METH_O).
#pragma once

#include "swigrun.h"

PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMm_get(PyObject *self, PyObject *args);
PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMm_set(PyObject *self, PyObject *arg);
PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_get(PyObject *self, PyObject *args);
PyObject *_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_set(PyObject *self, PyObject *arg);

PyTypeObject *swig_varlink_type();
// The process-wide cvar object (borrowed), created on first use; null on failure.
PyObject *SWIG_globals();
// Puts a variable at the head of the list; silently skipped when allocation fails.
void SWIG_Python_addvarlink(PyObject *p, const char *name, PyObject *(*get_attr)(void),
                            int (*set_attr)(PyObject *));

// The variables, in the groups module initialisation adds them.
void SWIG_Corv_AddEventTimeoutVars(PyObject *cvar);
void SWIG_Corv_AddGcstringVars(PyObject *cvar);
void SWIG_Corv_AddStereoVars(PyObject *cvar);
