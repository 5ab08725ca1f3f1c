// Runtime pieces shared between the runtime's own translation units (not used by
// wrappers).
#pragma once

#include "swigrun.h"

#define SWIG_RUNTIME_DATA_MODULE "swig_runtime_data4"
#define SWIG_CAPSULE_ATTR "type_pointer_capsule"
#define SWIG_CAPSULE_NAME SWIG_RUNTIME_DATA_MODULE "." SWIG_CAPSULE_ATTR

// The shared "this" attribute name; recreated on demand after the capsule released it.
PyObject *SWIG_This();
// Releases the "this" string (capsule destructor).
void SWIG_Python_ReleaseThis();

PyObject *SWIG_Python_TypeCache();

// Head of the type-table ring (imported from the runtime data module on first use), or
// null when no ring is published.
swig_module_info *SWIG_Python_GetModule();
void SWIG_Python_SetModule(swig_module_info *module);
void SWIG_Python_DestroyModule(PyObject *capsule);

PyObject *SwigPyPacked_New(void *ptr, size_t size, swig_type_info *ty);
PyObject *SWIG_Python_NewShadowInstance(SwigPyClientData *data, PyObject *swig_this);
int SWIG_Python_SetSwigThis(PyObject *inst, PyObject *swig_this);

// Hex form of raw bytes, least significant address first, two lowercase digits a byte.
char *SWIG_PackData(char *c, const void *ptr, size_t sz);
