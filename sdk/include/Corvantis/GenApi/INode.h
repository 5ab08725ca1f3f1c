#ifndef CORVANTIS_GENAPI_INODE_H
#define CORVANTIS_GENAPI_INODE_H

#include "Container.h"
#include "IReference.h"
#include "ISelector.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A node of a node map: name, visibility, caching, links to other nodes and callbacks.
        class CORV_API INode : virtual public IReference, virtual public ISelector
        {
          public:
            virtual ~INode() = default;
            virtual gcstring GetName(bool FullQualified = false) const = 0;
            virtual ENameSpace GetNameSpace() const = 0;
            virtual EVisibility GetVisibility() const = 0;
            // Forgets the cached value and access mode, and those of the nodes depending on it.
            virtual void InvalidateNode() = 0;
            virtual bool IsCachable() const = 0;
            virtual EYesNo IsAccessModeCacheable() const = 0;
            virtual ECachingMode GetCachingMode() const = 0;
            // Polling period in ms; -1 when the node is not polled.
            virtual int64_t GetPollingTime() const = 0;
            virtual gcstring GetToolTip() const = 0;
            virtual gcstring GetDescription() const = 0;
            virtual gcstring GetDisplayName() const = 0;
            virtual gcstring GetDeviceName() const = 0;
            virtual void GetChildren(NodeList_t &Children, ELinkType LinkType = ctReadingChildren) const = 0;
            virtual void GetParents(NodeList_t &Parents) const = 0;
            virtual void GetLockNodes(NodeList_t &LockNodes) const = 0;
            // Takes ownership of pCallback (released through its Destroy()); the handle
            // serves DeregisterCallback and Deregister.
            virtual CallbackHandleType RegisterCallback(CNodeCallback *pCallback) = 0;
            virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
            virtual INodeMap *GetNodeMap() const = 0;
            virtual gcstring GetEventID() const = 0;
            virtual bool IsStreamable() const = 0;
            virtual void GetPropertyNames(gcstring_vector &PropertyNames) const = 0;
            virtual bool GetProperty(const gcstring &PropertyName, gcstring &ValueStr, gcstring &AttributeStr) = 0;
            virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
            virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
            virtual INode *GetAlias() const = 0;
            virtual INode *GetCastAlias() const = 0;
            virtual gcstring GetDocuURL() const = 0;
            virtual bool IsDeprecated() const = 0;
            virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
            virtual bool IsFeature() const = 0;
            // Comparison with a null pointer value; any other number throws
            // (CORVANTIS_ERR_GENICAM_LOGICAL, "argument must be NULL").
            virtual bool operator==(int nullPtr) const = 0;
            virtual bool operator!=(int nullPtr) const = 0;
        };

        // Name of the principal interface of a node ("IInteger", ...; "IBase" for others).
        // Throws CORVANTIS_ERR_GENICAM_LOGICAL for a null pointer or a non-node.
        CORV_API gcstring GetInterfaceName(IBase *pBase);
    } // namespace GenApi
} // namespace Corvantis

#endif
