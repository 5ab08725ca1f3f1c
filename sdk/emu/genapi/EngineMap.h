// The engine's node map object: what cameras, interfaces and NodeMap hand out.
#ifndef CORV_EMU_GENAPI_ENGINEMAP_H
#define CORV_EMU_GENAPI_ENGINEMAP_H

#include "Loader.h"
#include "NodeImpl.h"

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            // Implements both the map interface and the device-information interface. All of its
            // data sits in one shared MapCore, which Engine.cpp reaches through Core().
            class EngineNodeMap : public INodeMapDyn, public IDeviceInfo
            {
              public:
                explicit EngineNodeMap(const std::string &deviceName);
                ~EngineNodeMap() override;
                // Copying and assignment are disabled.
                EngineNodeMap(const EngineNodeMap &) = delete;
                EngineNodeMap &operator=(const EngineNodeMap &) = delete;

                // Returns a reference to the shared pointer. Callers that copy it, as CoreOf does,
                // keep the core alive independently of this object.
                const std::shared_ptr<MapCore> &Core() const { return m_core; }

                // INodeMap
                void GetNodes(NodeList_t &Nodes) const override;
                // Returns null when no node has the name, which FindNode in Engine.cpp passes on
                // to its callers.
                INode *GetNode(const gcstring &Name) const override;
                void InvalidateNodes() const override;
                // Declared const like the interface, so connecting changes the shared core rather
                // than members of this object.
                bool Connect(IPort *pPort, const gcstring &PortName) const override;
                bool Connect(IPort *pPort) const override;
                gcstring GetDeviceName() override;
                void Poll(int64_t ElapsedTime) override;
                bool ParseSwissKnife(const gcstring &Expression) const override;
                uint64_t GetNumNodes() const override;

                // INodeMapDyn
                void ClearAllNodes() override;
                // The XML loading entry points of INodeMapDyn. For a map protected through
                // ProtectNodeMap, Engine.h states that reloading is refused.
                void LoadXMLFromFile(const gcstring &FileName) override;
                void LoadXMLFromFileInject(const gcstring &TargetFileName, const gcstring &InjectFileName) override;
                void LoadXMLFromString(const gcstring &XMLData) override;
                void LoadXMLFromStringInject(const gcstring &TargetXMLData, const gcstring &InjectXMLData) override;
                void PreprocessXMLFromFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                           const gcstring &OutputFileName, const uint32_t XMLValidation) override;
                void MergeXMLFiles(const gcstring &TargetFileName, const gcstring &InjectedFileName,
                                   const gcstring &OutputFileName) override;
                void ExtractIndependentSubtree(const gcstring &XMLData, const gcstring &InjectXMLData,
                                               const gcstring &SubTreeRootNodeName,
                                               gcstring &ExtractedSubtree) override;
                void GetSupportedSchemaVersions(gcstring_vector &SchemaVersions) const override;
                void LoadXMLFromZIPFile(const gcstring &ZipFileName) override;
                // Takes a ZIP archive that is already in memory, given as a pointer and byte
                // count.
                void LoadXMLFromZIPData(const void *zipData, size_t zipSize) override;
                void PreprocessXMLFromZIPFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                              const gcstring &OutputFileName, const uint32_t XMLValidation) override;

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

                // Loads a description (with an optional injected one) into the empty map.
                void Load(const XmlText &xml, const XmlText *inject);

              private:
                // A private step that takes description text already in memory, together with the
                // style sheet, output file and validation arguments that the public preprocess
                // entry points also receive.
                void Preprocess(const XmlText &xml, const gcstring &StyleSheetFileName, const gcstring &OutputFileName,
                                uint32_t XMLValidation);
                // The only data member. Every operation on this map works on the shared core.
                std::shared_ptr<MapCore> m_core;
            };
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis

#endif
