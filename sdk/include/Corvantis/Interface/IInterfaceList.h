/*
 * Declares the abstract list of transport-layer interface handles: indexed reads through
 * operator[] or GetByIndex, bounded by GetSize, and Clear, Add, Remove and Append to change it.
 * InterfaceList implements it.
 */
#ifndef CORVANTIS_INTERFACE_IINTERFACELIST_H
#define CORVANTIS_INTERFACE_IINTERFACELIST_H

#include "../CorvantisDefs.h"
#include "../InterfacePtr.h"

namespace Corvantis
{
    // Declared ahead so Append can take the concrete list by pointer.
    class InterfaceList;

    // List of transport-layer interfaces. Index errors throw CORVANTIS_ERR_INVALID_INDEX.
    class CORV_API IInterfaceList
    {
      public:
        virtual ~IInterfaceList() = default;

        virtual InterfacePtr operator[](unsigned int index) const = 0;
        virtual unsigned int GetSize() const = 0;
        virtual InterfacePtr GetByIndex(unsigned int index) const = 0;
        virtual void Clear() = 0;
        virtual void Add(const InterfacePtr iface) = 0;
        virtual void Remove(InterfacePtr iface) = 0;
        // A null list appends nothing.
        virtual void Append(const InterfaceList *list) = 0;
    };
} // namespace Corvantis

#endif
