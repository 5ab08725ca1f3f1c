// CameraList and InterfaceList: value lists of handles.
#include <Corvantis/Corvantis.h>

#include <algorithm>
#include <string>

namespace Corvantis
{
    namespace
    {
        // Throws an invalid-index error that gives both the index and the list size.
        [[noreturn]] void BadIndex(unsigned int index, size_t size)
        {
            CORV_THROW(CORVANTIS_ERR_INVALID_INDEX, ("Index " + std::to_string(index) + " is out of range (list size " +
                                                     std::to_string(size) + ")")
                                                        .c_str());
        }
    } // namespace

    // ------------------------------------------------------------------ CameraList
    CameraList::CameraList() = default;
    // Copying copies only the handles, so both lists refer to the same cameras.
    CameraList::CameraList(const CameraList &iface) : ICameraList(), m_items(iface.m_items) {}
    CameraList &CameraList::operator=(const CameraList &iface)
    {
        if (this != &iface)
            m_items = iface.m_items;
        return *this;
    }
    CameraList::~CameraList() = default;

    CameraPtr CameraList::operator[](unsigned int index) const { return GetByIndex(index); }
    // The size is returned as unsigned int.
    unsigned int CameraList::GetSize() const { return static_cast<unsigned int>(m_items.size()); }

    CameraPtr CameraList::GetByIndex(unsigned int index) const
    {
        if (index >= m_items.size())
            BadIndex(index, m_items.size());
        return m_items[index];
    }

    // Returns the first camera whose serial number matches exactly, or throws an invalid-ID error.
    CameraPtr CameraList::GetBySerial(std::string serialNumber) const
    {
        for (const CameraPtr &c : m_items)
            if (c->TLDevice.DeviceSerialNumber.GetValue() == serialNumber.c_str())
                return c;
        CORV_THROW(CORVANTIS_ERR_INVALID_ID, ("No camera with serial number '" + serialNumber + "' in the list").c_str());
    }

    CameraPtr CameraList::GetByDeviceID(std::string deviceID) const
    {
        for (const CameraPtr &c : m_items)
            if (c->GetDeviceID() == deviceID.c_str())
                return c;
        CORV_THROW(CORVANTIS_ERR_INVALID_ID, ("No camera with device ID '" + deviceID + "' in the list").c_str());
    }

    void CameraList::Clear() { m_items.clear(); }

    // Empty handles are refused. A handle already in the list is skipped without error, so each
    // camera appears at most once.
    void CameraList::Add(const CameraPtr camera)
    {
        if (!camera.IsValid())
            CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE, "Cannot add an empty camera handle to a list");
        for (const CameraPtr &c : m_items)
            if (c == camera)
                return;
        m_items.push_back(camera);
    }

    // Removes the one matching entry, or throws if there is none.
    void CameraList::Remove(CameraPtr camera)
    {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const CameraPtr &c) { return c == camera; });
        if (it == m_items.end())
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The camera is not in the list");
        m_items.erase(it);
    }

    // When no camera matches, the lookup throws an invalid-ID error before Remove runs.
    void CameraList::RemoveBySerial(std::string serialNumber) { Remove(GetBySerial(serialNumber)); }
    void CameraList::RemoveByDeviceID(std::string deviceID) { Remove(GetByDeviceID(deviceID)); }

    // Later entries move down one place, so their indices change.
    void CameraList::RemoveByIndex(unsigned int index)
    {
        if (index >= m_items.size())
            BadIndex(index, m_items.size());
        m_items.erase(m_items.begin() + index);
    }

    // Appending a list to itself does nothing. Otherwise Add skips cameras that are already
    // present.
    void CameraList::Append(const CameraList &list)
    {
        if (&list == this)
            return;
        for (const CameraPtr &c : list.m_items)
            Add(c);
    }

    // ------------------------------------------------------------------ InterfaceList
    InterfaceList::InterfaceList() = default;
    InterfaceList::InterfaceList(const InterfaceList &iface) : IInterfaceList(), m_items(iface.m_items) {}
    InterfaceList &InterfaceList::operator=(const InterfaceList &iface)
    {
        if (this != &iface)
            m_items = iface.m_items;
        return *this;
    }
    InterfaceList::~InterfaceList() = default;

    InterfacePtr InterfaceList::operator[](unsigned int index) const { return GetByIndex(index); }
    unsigned int InterfaceList::GetSize() const { return static_cast<unsigned int>(m_items.size()); }

    InterfacePtr InterfaceList::GetByIndex(unsigned int index) const
    {
        if (index >= m_items.size())
            BadIndex(index, m_items.size());
        return m_items[index];
    }

    // Returns the first interface whose ID matches, or throws an invalid-ID error.
    InterfacePtr InterfaceList::GetByInterfaceID(std::string interfaceID) const
    {
        for (const InterfacePtr &i : m_items)
            if (i->TLInterface.InterfaceID.GetValue() == interfaceID.c_str())
                return i;
        CORV_THROW(CORVANTIS_ERR_INVALID_ID, ("No interface with ID '" + interfaceID + "' in the list").c_str());
    }

    void InterfaceList::Clear() { m_items.clear(); }

    // Behaves like CameraList::Add: empty handles are refused and duplicates are skipped.
    void InterfaceList::Add(const InterfacePtr iface)
    {
        if (!iface.IsValid())
            CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE, "Cannot add an empty interface handle to a list");
        for (const InterfacePtr &i : m_items)
            if (i == iface)
                return;
        m_items.push_back(iface);
    }

    void InterfaceList::Remove(InterfacePtr iface)
    {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const InterfacePtr &i) { return i == iface; });
        if (it == m_items.end())
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The interface is not in the list");
        m_items.erase(it);
    }

    // A null list, or the list itself, leaves this list unchanged.
    void InterfaceList::Append(const InterfaceList *list)
    {
        if (!list || list == this)
            return;
        for (const InterfacePtr &i : list->m_items)
            Add(i);
    }
} // namespace Corvantis
