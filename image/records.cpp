// CCMSettings::CustomCCMCode crosses as a wrapped std::string rather than as text: the
// getter hands out the record's own string (borrowed), the setter copies from a wrapped
// string.
#include "wrap.h"
#include "wrap_index.h"

PyObject *_wrap_CCMSettings_CustomCCMCode_get(PyObject *, PyObject *args) {
  if (!args) return NULL;
  corv::Ref<Corvantis::CCMSettings> a1;
  if (!a1.conv(args, SWIGTYPE_p_Corvantis__CCMSettings,
               "in method 'CCMSettings_CustomCCMCode_get', argument 1 of type 'Corvantis::CCMSettings *'",
               "invalid null reference in method 'CCMSettings_CustomCCMCode_get', argument 1 of type "
               "'Corvantis::CCMSettings *'"))
    return NULL;
  return SWIG_Python_NewPointerObj(static_cast<void *>(&a1.v().CustomCCMCode), SWIGTYPE_p_std__string, 0);
}

PyObject *_wrap_CCMSettings_CustomCCMCode_set(PyObject *, PyObject *args) {
  PyObject *o[2];
  if (!SWIG_Python_UnpackTuple(args, "CCMSettings_CustomCCMCode_set", 2, 2, o)) return NULL;
  corv::Ptr<Corvantis::CCMSettings> a1;
  if (!a1.conv(o[0], SWIGTYPE_p_Corvantis__CCMSettings,
               "in method 'CCMSettings_CustomCCMCode_set', argument 1 of type 'Corvantis::CCMSettings *'"))
    return NULL;
  corv::Ref<std::string> a2;
  if (!a2.conv(o[1], SWIGTYPE_p_std__string,
               "in method 'CCMSettings_CustomCCMCode_set', argument 2 of type 'std::string const &'",
               "invalid null reference in method 'CCMSettings_CustomCCMCode_set', argument 2 of type "
               "'std::string const &'"))
    return NULL;
  // an empty self makes the setter a no-op, like every member setter
  if (a1.v) a1.v->CustomCCMCode = a2.v();
  Py_RETURN_NONE;
}
