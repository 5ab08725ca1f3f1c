/*
 * Declares the engine's concrete node classes, one per node interface, each pairing that interface
 * with ValueNode. Every class reaches Node only through virtual inheritance, so even the combined
 * register classes hold a single Node subobject and therefore a single binding to one NodeImpl.
 * Behaviour comes from the bound NodeImpl rather than from the object, so several objects of these
 * classes can act on one node. The typedefs at the end give the same classes reference-style
 * names.
 */
#ifndef CORVANTIS_GENAPI_NODE_H
#define CORVANTIS_GENAPI_NODE_H

#include <memory>

#include "IBoolean.h"
#include "ICategory.h"
#include "ICommand.h"
#include "IEnumEntry.h"
#include "IEnumeration.h"
#include "IFloat.h"
#include "IInteger.h"
#include "IRegister.h"
#include "IString.h"
#include "NodeCallback.h"

namespace Corvantis
{
    namespace GenApi
    {
        // The node classes of the node-map engine. Every node map holds one object of these
        // classes per node. The state of a node lives in its NodeImpl, shared between every
        // object bound to it: SetReference, SetNodeHandle and the typed references bind a
        // further object (a "reference") to an existing node. An object bound to nothing
        // reports access mode NI and throws CORVANTIS_ERR_GENICAM_LOGICAL on any other
        // operation; so does a node whose map was cleared or destroyed.
        class CORV_API Node : virtual public INode
        {
          public:
            // Incomplete in this header, so clients can hold and pass it only through the
            // shared_ptr that GetNodeHandle and SetNodeHandle use.
            class NodeImpl;

            Node();
            // Marked override, which needs INode's destructor to be virtual; deleting any of these
            // classes through an INode pointer runs the whole destructor chain.
            ~Node() override;
            // A memberwise copy would quietly share m_pImpl and m_pNodeMap, so a second object has
            // to be bound explicitly through SetReference or SetNodeHandle. As a result, every
            // derived class is non-copyable as well.
            Node(const Node &) = delete;
            Node &operator=(const Node &) = delete;

            // IBase
            EAccessMode GetAccessMode() const override;
            // ISelector
            bool IsSelector() const override;
            // These are overrides even though Node names only INode as its base, so INode's own
            // bases must include ISelector.
            void GetSelectedFeatures(FeatureList_t &Features) const override;
            void GetSelectingFeatures(FeatureList_t &Features) const override;
            // IReference: binds this object to pBase's node (which must be an engine node).
            void SetReference(INode *pBase) override;
            // Not an override but an overload for callers that hold only an ISelector. A Node
            // pointer still picks the INode overload, because converting to the nearer base INode
            // ranks better than converting to ISelector.
            void SetReference(ISelector *pBase);
            // INode
            gcstring GetName(bool FullQualified = false) const override;
            ENameSpace GetNameSpace() const override;
            EVisibility GetVisibility() const override;
            void InvalidateNode() override;
            bool IsCachable() const override;
            EYesNo IsAccessModeCacheable() const override;
            ECachingMode GetCachingMode() const override;
            int64_t GetPollingTime() const override;
            gcstring GetToolTip() const override;
            gcstring GetDescription() const override;
            gcstring GetDisplayName() const override;
            gcstring GetDeviceName() const override;
            void GetChildren(NodeList_t &Children, ELinkType LinkType = ctReadingChildren) const override;
            void GetParents(NodeList_t &Parents) const override;
            void GetLockNodes(NodeList_t &LockNodes) const override;
            // Given the ownership rule in NodeCallback.h, the Register helpers destroy the
            // callback themselves when this call throws. A call that throws therefore leaves
            // ownership with the caller.
            CallbackHandleType RegisterCallback(CNodeCallback *pCallback) override;
            bool DeregisterCallback(CallbackHandleType hCallback) override;
            INodeMap *GetNodeMap() const override;
            gcstring GetEventID() const override;
            bool IsStreamable() const override;
            void GetPropertyNames(gcstring_vector &PropertyNames) const override;
            bool GetProperty(const gcstring &PropertyName, gcstring &ValueStr, gcstring &AttributeStr) override;
            void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
            void ImposeVisibility(EVisibility ImposedVisibility) override;
            INode *GetAlias() const override;
            INode *GetCastAlias() const override;
            gcstring GetDocuURL() const override;
            bool IsDeprecated() const override;
            EInterfaceType GetPrincipalInterfaceType() const override;
            bool IsFeature() const override;
            bool operator==(int nullPtr) const override;
            bool operator!=(int nullPtr) const override;

            // The map GetNodeMap reports for this object (the node's own map when null).
            void SetNodeMap(INodeMap *pNodeMap);
            // The shared state of the node; binding another object to it makes a reference.
            std::shared_ptr<NodeImpl> GetNodeHandle() const;
            // Binding to another object's handle makes this object a reference to the same node,
            // e.g. ref.SetNodeHandle(node.GetNodeHandle()) lets a value written through ref be
            // read back through node, because both share one NodeImpl.
            void SetNodeHandle(std::shared_ptr<NodeImpl> pNodeHandle);

          protected:
            // The bound state; throws when the object is bound to nothing or detached.
            NodeImpl &Impl() const;

          private:
            // Shared ownership keeps the NodeImpl alive while any reference holds it, even after
            // its map is cleared, so a stale reference finds a detached state that throws instead
            // of freed memory.
            std::shared_ptr<NodeImpl> m_pImpl;
            // Not owned and never deleted here; when it is null, GetNodeMap falls back to the
            // node's own map.
            INodeMap *m_pNodeMap = nullptr;
        };

        // Virtual bases on both sides: IValue already derives INode virtually, so each typed class
        // below ends up with one INode and one Node, whatever path reaches them.
        class CORV_API ValueNode : virtual public IValue, virtual public Node
        {
          public:
            ValueNode();
            ~ValueNode() override;
            INode *GetNode() override;
            gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
            void FromString(const gcstring &ValueStr, bool Verify = true) override;
            bool IsValueCacheValid() const override;
        };

        // Each typed class adds one interface to ValueNode. FloatRegNode, IntRegNode and
        // StringRegNode later combine two of these classes.
        class CORV_API BooleanNode : virtual public IBoolean, virtual public ValueNode
        {
          public:
            BooleanNode();
            ~BooleanNode() override;
            void SetValue(bool Value, bool Verify = true) override;
            // Returns the IBoolean interface rather than BooleanNode, so a chained call after the
            // assignment dispatches virtually.
            IBoolean &operator=(bool Value) override;
            bool GetValue(bool Verify = false, bool IgnoreCache = false) override;
        };

        class CORV_API CategoryNode : virtual public ICategory, virtual public ValueNode
        {
          public:
            CategoryNode();
            ~CategoryNode() override;
            void GetFeatures(FeatureList_t &Features) override;
        };

        class CORV_API CommandNode : virtual public ICommand, virtual public ValueNode
        {
          public:
            CommandNode();
            ~CommandNode() override;
            void Execute(bool Verify = true) override;
            void operator()() override;
            bool IsDone(bool Verify = true) override;
        };

        class CORV_API EnumEntryNode : virtual public IEnumEntry, virtual public ValueNode
        {
          public:
            EnumEntryNode();
            ~EnumEntryNode() override;
            int64_t GetValue() override;
            gcstring GetSymbolic() override;
            double GetNumericValue() override;
            bool IsSelfClearing() override;
        };

        class CORV_API EnumNode : virtual public IEnumeration, virtual public ValueNode
        {
          public:
            EnumNode();
            ~EnumNode() override;
            void GetSymbolics(StringList_t &Symbolics) override;
            void GetEntries(NodeList_t &Entries) override;
            IEnumeration &operator=(const gcstring &ValueStr) override;
            void SetIntValue(int64_t Value, bool Verify = true) override;
            gcstring operator*() override;
            int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
            IEnumEntry *GetEntryByName(const gcstring &Symbolic) override;
            IEnumEntry *GetEntry(const int64_t IntValue) override;
            IEnumEntry *GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;
        };

        class CORV_API FloatNode : virtual public IFloat, virtual public ValueNode
        {
          public:
            FloatNode();
            ~FloatNode() override;
            void SetValue(double Value, bool Verify = true) override;
            IFloat &operator=(double Value) override;
            double GetValue(bool Verify = false, bool IgnoreCache = false) override;
            double operator()() override;
            double operator*() override;
            double GetMin() override;
            double GetMax() override;
            bool HasInc() override;
            EIncMode GetIncMode() override;
            double GetInc() override;
            double_autovector_t GetListOfValidValues(bool bounded = true) override;
            ERepresentation GetRepresentation() override;
            gcstring GetUnit() override;
            EDisplayNotation GetDisplayNotation() override;
            int64_t GetDisplayPrecision() override;
            void ImposeMin(double Value) override;
            void ImposeMax(double Value) override;
            // The cast alias as an integer or enumeration node; null when there is none.
            IInteger *GetIntAlias();
            // Non-virtual additions that are not part of IFloat. They are reachable only through a
            // FloatNode or CFloatRef object, not through an IFloat pointer.
            IEnumeration *GetEnumAlias();
        };

        class CORV_API IntegerNode : virtual public IInteger, virtual public ValueNode
        {
          public:
            IntegerNode();
            ~IntegerNode() override;
            void SetValue(int64_t Value, bool Verify = true) override;
            IInteger &operator=(int64_t Value) override;
            int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
            int64_t operator()() override;
            int64_t operator*() override;
            int64_t GetMin() override;
            int64_t GetMax() override;
            EIncMode GetIncMode() override;
            int64_t GetInc() override;
            int64_autovector_t GetListOfValidValues(bool bounded = true) override;
            ERepresentation GetRepresentation() override;
            gcstring GetUnit() override;
            void ImposeMin(int64_t Value) override;
            void ImposeMax(int64_t Value) override;
            // The cast alias as a float node; null when there is none.
            IFloat *GetFloatAlias();
        };

        class CORV_API RegisterNode : virtual public IRegister, virtual public ValueNode
        {
          public:
            RegisterNode();
            ~RegisterNode() override;
            void Set(const uint8_t *pBuffer, int64_t Length, bool Verify = true) override;
            // pBuffer must hold at least Length bytes: Get writes that many and Set reads that
            // many.
            void Get(uint8_t *pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
            int64_t GetLength() override;
            int64_t GetAddress() override;
        };

        class CORV_API StringNode : virtual public IString, virtual public ValueNode
        {
          public:
            StringNode();
            ~StringNode() override;
            void SetValue(const gcstring &Value, bool Verify = true) override;
            IString &operator=(const gcstring &Value) override;
            gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
            gcstring operator()() override;
            gcstring operator*() override;
            int64_t GetMaxLength() override;
        };

        // Register-backed values: the value view and the raw register view of one node.
        class CORV_API FloatRegNode : virtual public FloatNode, virtual public RegisterNode
        {
          public:
            // FloatNode and RegisterNode both derive ValueNode virtually, so a FloatRegNode holds
            // one ValueNode and one Node, and its float view and register view act on the same
            // bound NodeImpl.
            FloatRegNode();
            // The using-declaration below is needed because this class's implicitly declared copy
            // assignment, deleted through Node, hides every inherited operator=. It brings
            // FloatNode's operator=(double) back, so reg = 1.5 compiles.
            ~FloatRegNode() override;
            using FloatNode::operator=;
        };

        // Same pattern for integers: IntegerNode's value view and RegisterNode's byte view over
        // one binding.
        class CORV_API IntRegNode : virtual public IntegerNode, virtual public RegisterNode
        {
          public:
            IntRegNode();
            // Brings back IntegerNode's operator=(int64_t), hidden here in the same way as for
            // FloatRegNode.
            ~IntRegNode() override;
            using IntegerNode::operator=;
        };

        class CORV_API StringRegNode : virtual public RegisterNode, virtual public StringNode
        {
          public:
            StringRegNode();
            // Brings back StringNode's operator=(const gcstring &), hidden in the same way.
            ~StringRegNode() override;
            using StringNode::operator=;
        };

        // Other names of the node classes, as references to nodes of a map.
        typedef Node CNodeRef;
        // A selector reference is a plain Node, since Node already implements the ISelector
        // members.
        typedef Node CSelectorRef;
        // These are aliases, not new types: a CIntegerRef is an IntegerNode, so code written for
        // one accepts the other.
        typedef ValueNode CValueRef;
        typedef BooleanNode CBooleanRef;
        typedef CategoryNode CCategoryRef;
        typedef FloatNode CFloatRef;
        typedef IntegerNode CIntegerRef;
        typedef EnumNode CEnumerationRef;
        typedef StringNode CStringRef;
        typedef CommandNode CCommandRef;
        typedef EnumEntryNode CEnumEntryRef;
        typedef RegisterNode CRegisterRef;
    } // namespace GenApi
} // namespace Corvantis

#endif
