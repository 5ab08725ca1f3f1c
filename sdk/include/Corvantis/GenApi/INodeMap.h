#ifndef CORVANTIS_GENAPI_INODEMAP_H
#define CORVANTIS_GENAPI_INODEMAP_H

#include "INode.h"
#include "IPort.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A map of nodes looked up by name.
        class CORV_API INodeMap
        {
          public:
            virtual ~INodeMap() = default;
            virtual void GetNodes(NodeList_t &Nodes) const = 0;
            // Null when the map holds no node of that name.
            virtual INode *GetNode(const gcstring &Name) const = 0;
            virtual void InvalidateNodes() const = 0;
            // Connects the map's port node named PortName (the first port when unnamed).
            virtual bool Connect(IPort *pPort, const gcstring &PortName) const = 0;
            virtual bool Connect(IPort *pPort) const = 0;
            virtual gcstring GetDeviceName() = 0;
            // Advances the polling clock by ElapsedTime ms; polled nodes whose period passed
            // are invalidated and their callbacks fire.
            virtual void Poll(int64_t ElapsedTime) = 0;
            // Whether Expression is a valid formula of the map (names resolve to nodes).
            virtual bool ParseSwissKnife(const gcstring &Expression) const = 0;
            virtual uint64_t GetNumNodes() const = 0;
        };

        // A node map loaded from description files at run time.
        class CORV_API INodeMapDyn : public INodeMap
        {
          public:
            ~INodeMapDyn() override = default;
            // Detaches every node; nodes handed out before stay allocated but refuse every
            // operation until the map is destroyed.
            virtual void ClearAllNodes() = 0;
            virtual void LoadXMLFromFile(const gcstring &FileName) = 0;
            virtual void LoadXMLFromFileInject(const gcstring &TargetFileName, const gcstring &InjectFileName) = 0;
            virtual void LoadXMLFromString(const gcstring &XMLData) = 0;
            virtual void LoadXMLFromStringInject(const gcstring &TargetXMLData, const gcstring &InjectXMLData) = 0;
            // Validates XMLFileName (xvLoad: it loads; xvCycles: no reference cycles) and writes
            // it to OutputFileName, transformed by StyleSheetFileName unless that is empty.
            virtual void PreprocessXMLFromFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                               const gcstring &OutputFileName,
                                               const uint32_t XMLValidation = xvDefault) = 0;
            virtual void MergeXMLFiles(const gcstring &TargetFileName, const gcstring &InjectedFileName,
                                       const gcstring &OutputFileName) = 0;
            // Writes the description of SubTreeRootNodeName and every node it refers to.
            virtual void ExtractIndependentSubtree(const gcstring &XMLData, const gcstring &InjectXMLData,
                                                   const gcstring &SubTreeRootNodeName,
                                                   gcstring &ExtractedSubtree) = 0;
            virtual void GetSupportedSchemaVersions(gcstring_vector &SchemaVersions) const = 0;
            virtual void LoadXMLFromZIPFile(const gcstring &ZipFileName) = 0;
            virtual void LoadXMLFromZIPData(const void *zipData, size_t zipSize) = 0;
            virtual void PreprocessXMLFromZIPFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                                  const gcstring &OutputFileName,
                                                  const uint32_t XMLValidation = xvDefault) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
