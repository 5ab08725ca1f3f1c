#ifndef CORVANTIS_INTERFACELIST_H
#define CORVANTIS_INTERFACELIST_H

#include <string>
#include <vector>

#include "Interface/IInterfaceList.h"

namespace Corvantis
{
    // List of transport-layer interfaces; copies share the listed interfaces.
    class CORV_API InterfaceList : public IInterfaceList
    {
      public:
        InterfaceList();
        InterfaceList(const InterfaceList &iface);
        InterfaceList &operator=(const InterfaceList &iface);
        ~InterfaceList() override;

        InterfacePtr operator[](unsigned int index) const override;
        unsigned int GetSize() const override;
        InterfacePtr GetByIndex(unsigned int index) const override;
        // Throws CORVANTIS_ERR_INVALID_ID when no listed interface has that ID.
        InterfacePtr GetByInterfaceID(std::string interfaceID) const;
        void Clear() override;
        void Add(const InterfacePtr iface) override;
        void Remove(InterfacePtr iface) override;
        void Append(const InterfaceList *list) override;

      private:
        std::vector<InterfacePtr> m_items;
    };
} // namespace Corvantis

#endif
