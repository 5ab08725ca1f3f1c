/*
 * Declares the abstract interface of a camera collection. Implementations hold CameraPtr handles
 * that callers read by position, serial number or device ID, and change by adding, removing or
 * appending another list.
 */
#ifndef CORVANTIS_INTERFACE_ICAMERALIST_H
#define CORVANTIS_INTERFACE_ICAMERALIST_H

#include <string>

#include "../CorvantisDefs.h"
#include "../CameraPtr.h"

namespace Corvantis
{
    // The forward declaration is enough because Append takes the list only by const reference.
    class CameraList;

    // List of cameras, as returned by the system or an interface. Look-up failures throw
    // CORVANTIS_ERR_INVALID_INDEX or CORVANTIS_ERR_INVALID_ID.
    class CORV_API ICameraList
    {
      public:
        virtual ~ICameraList() = default;

        virtual CameraPtr operator[](unsigned int index) const = 0;
        virtual unsigned int GetSize() const = 0;
        virtual CameraPtr GetByIndex(unsigned int index) const = 0;
        virtual CameraPtr GetBySerial(std::string serialNumber) const = 0;
        virtual CameraPtr GetByDeviceID(std::string deviceID) const = 0;
        virtual void Clear() = 0;
        virtual void Add(const CameraPtr camera) = 0;
        virtual void Remove(CameraPtr camera) = 0;
        virtual void RemoveBySerial(std::string serialNumber) = 0;
        virtual void RemoveByIndex(unsigned int index) = 0;
        virtual void RemoveByDeviceID(std::string deviceID) = 0;
        // Takes the concrete CameraList, not ICameraList.
        virtual void Append(const CameraList &list) = 0;
    };
} // namespace Corvantis

#endif
