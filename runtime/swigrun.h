// Binding runtime: record layouts shared with other modules of the same runtime,
// result codes, and the runtime entry points every wrapper uses.
// The layouts below are a binary interface: do not reorder or resize fields.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- result codes
#define SWIG_OK 0
#define SWIG_ERROR (-1)
#define SWIG_IOError (-2)
#define SWIG_RuntimeError (-3)
#define SWIG_IndexError (-4)
#define SWIG_TypeError (-5)
#define SWIG_DivisionByZero (-6)
#define SWIG_OverflowError (-7)
#define SWIG_SyntaxError (-8)
#define SWIG_ValueError (-9)
#define SWIG_SystemError (-10)
#define SWIG_AttributeError (-11)
#define SWIG_MemoryError (-12)
#define SWIG_NullReferenceError (-13)

#define SWIG_NEWOBJ 512  // allocation flag: caller releases the new text/object
#define SWIG_IsOK(r) ((r) >= 0)
#define SWIG_ArgError(r) ((r != SWIG_ERROR) ? r : SWIG_TypeError)

// Pointer conversion flags
#define SWIG_POINTER_DISOWN 0x1
#define SWIG_POINTER_NO_NULL 0x4
// Pointer creation flags
#define SWIG_POINTER_OWN 0x1
#define SWIG_POINTER_NOSHADOW 0x2
#define SWIG_POINTER_NEW (SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW)

#define SWIG_CAST_NEW_MEMORY 0x2

extern "C" {

// ---------------------------------------------------------------- records
typedef void *(*swig_converter_func)(void *, int *);
typedef struct swig_type_info *(*swig_dycast_func)(void **);

struct swig_cast_info;

// Type descriptor (48 bytes)
struct swig_type_info {
  const char *name;          // mangled name, "_p_Corvantis__Camera"
  const char *str;           // spellings separated by '|', or null
  swig_dycast_func dcast;    // always null here
  swig_cast_info *cast;      // head of the cast list
  void *clientdata;          // SwigPyClientData * once registered
  int owndata;               // 1 once this module created the client data
};

// Cast-list entry (32 bytes)
struct swig_cast_info {
  swig_type_info *type;           // source type
  swig_converter_func converter;  // null for the self entry
  swig_cast_info *next;
  swig_cast_info *prev;
};

// Module type table (48 bytes)
struct swig_module_info {
  swig_type_info **types;
  size_t size;
  swig_module_info *next;
  swig_type_info **type_initial;
  swig_cast_info **cast_initial;
  void *clientdata;
};

// Per proxy class (48 bytes)
struct SwigPyClientData {
  PyObject *klass;
  PyObject *newraw;
  PyObject *newargs;
  PyObject *destroy;
  int delargs;
  int implicitconv;
  PyTypeObject *pytype;
};

// Wrapped-pointer object (48 bytes)
struct SwigPyObject {
  PyObject_HEAD
  void *ptr;
  swig_type_info *ty;
  int own;
  PyObject *next;
};

// By-value byte copy (40 bytes)
struct SwigPyPacked {
  PyObject_HEAD
  void *pack;
  swig_type_info *ty;
  size_t size;
};

// Pointer and binary constant table entry
struct swig_const_info {
  int type;  // 4 pointer, 5 binary, 0 terminator
  const char *name;
  long long lvalue;
  double dvalue;
  void *pvalue;
  swig_type_info **ptype;
};

// cvar variable record
struct swig_globalvar {
  char *name;
  PyObject *(*get_attr)(void);
  int (*set_attr)(PyObject *);
  swig_globalvar *next;
};

struct swig_varlinkobject {
  PyObject_HEAD
  swig_globalvar *vars;
};

}  // extern "C"

static_assert(sizeof(swig_type_info) == 48, "swig_type_info layout");
static_assert(sizeof(swig_cast_info) == 32, "swig_cast_info layout");
static_assert(sizeof(swig_module_info) == 48, "swig_module_info layout");
static_assert(sizeof(SwigPyClientData) == 48, "SwigPyClientData layout");
static_assert(sizeof(SwigPyObject) == 48, "SwigPyObject layout");
static_assert(sizeof(SwigPyPacked) == 40, "SwigPyPacked layout");

// ---------------------------------------------------------------- tables the generator emits
// (defined in generated translation units)
extern PyMethodDef SwigMethods[];              // terminated by an all-empty entry
extern swig_type_info *swig_types[];           // SWIG_TYPE_COUNT + 1 slots
extern swig_type_info *swig_type_initial[];    // SWIG_TYPE_COUNT entries, sorted by mangled name
extern swig_cast_info *swig_cast_initial[];    // SWIG_TYPE_COUNT entries, same order
extern const size_t swig_type_count;
// Constants, in registration order, split where initialisation interleaves other steps.
void SWIG_RegisterConstants_Definitions(PyObject *d);  // CORVANTIS_ERR_SUCCESS .. CORVANTIS_CCM_APPLICATION_MICROSCOPY
void SWIG_RegisterConstants_Features(PyObject *d);     // ExposureMode_Timed .. _Undefined
void SWIG_RegisterConstants_Rest(PyObject *d);         // USE_TEMP_CACHE_FILE .. QORL_CORVANTIS_VERSION_BUILD

// ---------------------------------------------------------------- runtime globals
extern PyObject *corv_exception;          // _PyCorv.CorvantisException
extern swig_module_info swig_module;
extern void *PyArray_API_table;            // numpy API table (the numpy headers' PyArray_API)

// ---------------------------------------------------------------- runtime entry points
// Pointer objects and registry (pyrun.cpp)
PyTypeObject *SwigPyObject_type();
PyTypeObject *SwigPyPacked_type();
bool SwigPyObject_Check(PyObject *op);
PyObject *SwigPyObject_New(void *ptr, swig_type_info *ty, int own);
SwigPyObject *SWIG_Python_GetSwigThis(PyObject *pyobj);
int SWIG_Python_ConvertPtrAndOwn(PyObject *obj, void **ptr, swig_type_info *ty, int flags, int *own);
PyObject *SWIG_Python_NewPointerObj(void *ptr, swig_type_info *type, int flags);
// The object an owned pointer object is dying with while its Python destroy function runs:
// that function is handed a borrowed temporary and may still free it (null otherwise).
extern void *SWIG_Python_DyingPointer;
swig_cast_info *SWIG_TypeCheck(const char *c, swig_type_info *ty);
swig_type_info *SWIG_MangledTypeQueryModule(swig_module_info *start, swig_module_info *end, const char *name);
swig_type_info *SWIG_TypeQueryModule(swig_module_info *start, swig_module_info *end, const char *name);
swig_type_info *SWIG_Python_TypeQuery(const char *type);
const char *SWIG_TypePrettyName(const swig_type_info *type);
SwigPyClientData *SwigPyClientData_New(PyObject *obj);
void SWIG_TypeClientData(swig_type_info *ti, void *clientdata);
void SWIG_TypeNewClientData(swig_type_info *ti, void *clientdata);
PyObject *SWIG_Python_InitShadowInstance(PyObject *args);  // <Class>_swiginit body
PyObject *SWIG_Python_RegisterClass(PyObject *args, swig_type_info *ty);  // <Class>_swigregister body
PyObject *SWIG_PyInstanceMethod_New(PyObject *self, PyObject *func);       // method-table entry 0
swig_type_info *SWIG_pchar_descriptor();

inline int SWIG_ConvertPtr(PyObject *obj, void **ptr, swig_type_info *ty, int flags) {
  return SWIG_Python_ConvertPtrAndOwn(obj, ptr, ty, flags, nullptr);
}

// Errors (errors.cpp)
PyObject *SWIG_Python_ErrorType(int code);
void SWIG_Python_SetErrorMsg(PyObject *errtype, const char *msg);
inline void SWIG_Error(int code, const char *msg) { SWIG_Python_SetErrorMsg(SWIG_Python_ErrorType(code), msg); }
int SWIG_Python_TypeErrorOccurred();
void SWIG_Python_RaiseOrModifyTypeError(const char *message);
Py_ssize_t SWIG_Python_UnpackTuple(PyObject *args, const char *name, Py_ssize_t min, Py_ssize_t max, PyObject **objs);

// Conversions from Python (convert.cpp); out pointer may be null (check only)
int SWIG_AsVal_bool(PyObject *obj, bool *val);
int SWIG_AsVal_int(PyObject *obj, int *val);
int SWIG_AsVal_unsigned_SS_int(PyObject *obj, unsigned int *val);
int SWIG_AsVal_short(PyObject *obj, short *val);
int SWIG_AsVal_unsigned_SS_short(PyObject *obj, unsigned short *val);
int SWIG_AsVal_unsigned_SS_char(PyObject *obj, unsigned char *val);
int SWIG_AsVal_long(PyObject *obj, long *val);
int SWIG_AsVal_unsigned_SS_long(PyObject *obj, unsigned long *val);
int SWIG_AsVal_size_t(PyObject *obj, size_t *val);
int SWIG_AsVal_long_SS_long(PyObject *obj, long long *val);
int SWIG_AsVal_unsigned_SS_long_SS_long(PyObject *obj, unsigned long long *val);
int SWIG_AsVal_double(PyObject *obj, double *val);
int SWIG_AsVal_float(PyObject *obj, float *val);
int SWIG_AsVal_char(PyObject *obj, char *val);
int SWIG_AsCharPtrAndSize(PyObject *obj, char **cptr, size_t *psize, int *alloc);
int SWIG_AsPtr_std_string(PyObject *obj, void /* std::string */ **val);
// Builds argc/argv from a list or tuple of str/None; free with SWIG_FreeArgcArgv.
int SWIG_AsArgcArgv(PyObject *input, int *argc, char ***argv);
void SWIG_FreeArgcArgv(int argc, char **argv);

// Conversions to Python (convert.cpp)
PyObject *SWIG_FromCharPtrAndSize(const char *carray, size_t size);
PyObject *SWIG_FromCharPtr(const char *cptr);

// Exception translation (errors.cpp): sets the class attributes, raises corv_exception.
// Declared with the SDK type in wrap.h.
