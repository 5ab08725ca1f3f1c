/*
 * Keeps cameras as a vector of reference-counted CameraPtr handles. Copying or assigning a list
 * copies the handles, so both lists refer to the same cameras, and each camera stays alive while
 * any list or handle still holds it.
 */
#ifndef CORVANTIS_CAMERALIST_H
#define CORVANTIS_CAMERALIST_H

#include <vector>

#include "Interface/ICameraList.h"

namespace Corvantis
{
    // List of cameras; copies share the listed cameras. A camera appears at most once.
    class CORV_API CameraList : public ICameraList
    {
      public:
        CameraList();
        CameraList(const CameraList &iface);
        CameraList &operator=(const CameraList &iface);
        ~CameraList() override;

        CameraPtr operator[](unsigned int index) const override;
        unsigned int GetSize() const override;
        CameraPtr GetByIndex(unsigned int index) const override;
        // Serial and device ID are taken as strings by value.
        CameraPtr GetBySerial(std::string serialNumber) const override;
        CameraPtr GetByDeviceID(std::string deviceID) const override;
        void Clear() override;
        void Add(const CameraPtr camera) override;
        void Remove(CameraPtr camera) override;
        void RemoveBySerial(std::string serialNumber) override;
        void RemoveByIndex(unsigned int index) override;
        void RemoveByDeviceID(std::string deviceID) override;
        void Append(const CameraList &list) override;

      private:
        // Removing or clearing drops only this list's reference to each camera.
        std::vector<CameraPtr> m_items;
    };
} // namespace Corvantis

#endif
