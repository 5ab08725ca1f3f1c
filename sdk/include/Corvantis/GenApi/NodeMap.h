#ifndef CORVANTIS_GENAPI_NODEMAP_H
#define CORVANTIS_GENAPI_NODEMAP_H

#include "IDestroy.h"
#include "IDeviceInfo.h"
#include "INodeMap.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A node map loaded from a device description, without a device until a port is
        // connected. The operations go to the map this object owns, or to the map _Ptr points
        // to when it is set (empty at construction). The object never deletes a map it does
        // not own.
        class CORV_API NodeMap : public IDeviceInfo, public INodeMap
        {
          public:
            NodeMap();
            NodeMap(gcstring DeviceName);
            NodeMap(const NodeMap &) = delete;
            NodeMap &operator=(const NodeMap &) = delete;
            ~NodeMap() override;

            // Releases the nodes (like INodeMapDyn::ClearAllNodes); the object stays usable.
            void Destroy();

            void LoadXMLFromFile(gcstring FileName);
            void LoadXMLFromZIPFile(gcstring ZipFileName);
            void LoadXMLFromFileInject(gcstring TargetFileName, gcstring InjectFileName);
            void LoadXMLFromString(const gcstring &XMLData);
            void LoadXMLFromStringInject(const gcstring &TargetXMLDataconst, const gcstring &InjectXMLData);
            // zipData must point to zipSize readable bytes.
            void LoadXMLFromZIPData(const void *zipData, size_t zipSize);
            void GetSupportedSchemaVersions(gcstring_vector &SchemaVersions) const;
            // Loaded descriptions are not cached; there is nothing to clear.
            static bool ClearXMLCache();
            // An opaque handle of the map (its INodeMapDyn).
            void *GetNodeMapHandle() const;

            // INodeMap
            void GetNodes(NodeList_t &Nodes) const override;
            INode *GetNode(const gcstring &Name) const override;
            void InvalidateNodes() const override;
            bool Connect(IPort *pPort, const gcstring &PortName) const override;
            bool Connect(IPort *pPort) const override;
            gcstring GetDeviceName() override;
            void Poll(int64_t ElapsedTime) override;
            bool ParseSwissKnife(const gcstring &Expression) const override;
            uint64_t GetNumNodes() const override;

            // IDeviceInfo
            gcstring GetModelName() override;
            gcstring GetVendorName() override;
            gcstring GetToolTip() override;
            gcstring GetStandardNameSpace() override;
            void GetGenApiVersion(Version_t &Version, uint16_t &Build) override;
            void GetSchemaVersion(Version_t &Version) override;
            void GetDeviceVersion(Version_t &Version) override;
            gcstring GetProductGuid() override;
            gcstring GetVersionGuid() override;

            INodeMap *_Ptr;

          private:
            INodeMap *Target() const;
            INodeMapDyn *Dyn() const;
            IDeviceInfo *Info() const;
            INodeMapDyn *m_pOwned;
        };
        typedef NodeMap CNodeMapRef;
    } // namespace GenApi
} // namespace Corvantis

#endif
