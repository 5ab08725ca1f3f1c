// Translation of an SDK failure into _PyCorv.CorvantisException.
#pragma once

#include "swigrun.h"

#include <Corvantis/Corvantis.h>

// Sets the class attributes errorcode, message and fullmessage of CorvantisException
// (in that order) from e, then raises it with e.what(). Texts that are not valid UTF-8
// are decoded with surrogateescape so that no stray decoding error is left behind.
void SWIG_Corv_RaiseException(const Corvantis::Exception &e);
