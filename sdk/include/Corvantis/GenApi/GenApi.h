#ifndef CORVANTIS_GENAPI_GENAPI_H
#define CORVANTIS_GENAPI_GENAPI_H

#include "EnumClasses.h"
#include "FeatureBag.h"
#include "GCUtilities.h"
#include "IEnumerationT.h"
#include "INodeMap.h"
#include "Node.h"
#include "NodeMap.h"
#include "Pointer.h"
#include "SelectorSet.h"
#include "Types.h"

#endif
