// The public node classes: each operation locks the node's map, runs the engine and fires
// the callbacks of what changed once the lock is released.

#include "EngineMap.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <type_traits>

namespace Corvantis
{
    namespace GenApi
    {
        using engine::Kind;
        using engine::MapLock;
        using Impl = Node::NodeImpl;

        namespace
        {
            [[noreturn]] void Unbound(const char *func)
            {
                // The exception records this helper's own line and file rather than the caller's;
                // only func tells which public method was called on an unbound object.
                throw Exception(__LINE__, __FILE__, func, "The node object is not bound to a node",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            }

            [[noreturn]] void Detached(const Impl &n, const char *func)
            {
                // The node's name goes into the message so a caller can tell which stale node was
                // used after its map was cleared or destroyed.
                const std::string msg = "Node '" + n.name + "' belongs to a node map that was cleared or destroyed";
                throw Exception(__LINE__, __FILE__, func, msg.c_str(), CORVANTIS_ERR_GENICAM_LOGICAL);
            }

            // Runs f on the node with its map locked.
            template <class F> auto Run(Impl &n, const char *func, F &&f) -> decltype(f(n))
            {
                // The map lock is taken before the detached flag is checked. A detached node
                // throws here, and f is never run.
                MapLock lock(*n.core);
                if (n.detached)
                    Detached(n, func);
                // The void case needs its own branch because a void result cannot be stored in
                // auto result and returned.
                if constexpr (std::is_void<decltype(f(n))>::value)
                {
                    f(n);
                    // Finish is reached only when f returns normally. If f or Detached throws, the
                    // lock is released by its destructor without Finish being called.
                    lock.Finish();
                }
                else
                {
                    auto result = f(n);
                    lock.Finish();
                    return result;
                }
            }

            void RequireAvailable(Impl &n, const char *func)
            {
                // NI gets the message "is not implemented". Every other mode that IsAvailable
                // rejects gets "is not available". Both are reported through engine::Fail with an
                // access error code.
                const EAccessMode m = engine::AccessMode(n);
                if (!IsAvailable(m))
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, m == NI ? "is not implemented" : "is not available",
                                 func);
            }

            // Callback handles of every map, for Deregister.
            std::mutex g_registryMutex;
            // Maps each handle issued by RegisterCallback to its node. The weak_ptr keeps the
            // registry from holding a node alive; Deregister prunes entries whose node has
            // expired.
            std::unordered_map<CallbackHandleType, std::weak_ptr<Impl>> g_registry;
            // Starts at 1, so 0 is not issued as a handle until the counter wraps. It is atomic
            // because nodes of different maps register under different map locks.
            std::atomic<CallbackHandleType> g_nextHandle{1};

            gcstring Str(const std::string &s) { return gcstring(s); }
        } // namespace

        // ---- Node

        Node::Node() = default;
        Node::~Node() = default;

        // Throws through Unbound when this object was never bound or was unbound with
        // SetReference(nullptr). Every Run-based accessor goes through here first.
        Node::NodeImpl &Node::Impl() const
        {
            if (!m_pImpl)
                Unbound("Node");
            return *m_pImpl;
        }

        EAccessMode Node::GetAccessMode() const
        {
            // Unlike the other accessors, this one never throws for an unbound or detached node;
            // both report NI.
            if (!m_pImpl)
                return NI;
            MapLock lock(*m_pImpl->core);
            // The detached flag is read under the lock, like in Run. A detached node yields NI
            // instead of calling into the engine.
            const EAccessMode m = m_pImpl->detached ? NI : engine::AccessMode(*m_pImpl);
            lock.Finish();
            return m;
        }

        bool Node::IsSelector() const
        {
            // A node counts as a selector as soon as it has at least one pSelected reference.
            return Run(Impl(), "IsSelector", [](Node::NodeImpl &n) { return !n.pSelected.empty(); });
        }

        void Node::GetSelectedFeatures(FeatureList_t &Features) const
        {
            Run(Impl(), "GetSelectedFeatures", [&](Node::NodeImpl &n) {
                // Clearing happens inside Run, so a detached node throws before Features is
                // touched. References with no public IValue are skipped, so the list can be
                // shorter than pSelected.
                Features.clear();
                for (const engine::Ref &r : n.pSelected)
                    if (IValue *v = engine::PublicValue(r.p))
                        Features.push_back(v);
            });
        }

        void Node::GetSelectingFeatures(FeatureList_t &Features) const
        {
            Run(Impl(), "GetSelectingFeatures", [&](Node::NodeImpl &n) {
                Features.clear();
                // selecting holds the nodes that select this one; entries without a public IValue
                // are left out.
                for (Node::NodeImpl *s : n.selecting)
                    if (IValue *v = engine::PublicValue(s))
                        Features.push_back(v);
            });
        }

        void Node::SetReference(INode *pBase)
        {
            // A null argument unbinds this object. Later calls on it then throw through Impl, and
            // GetAccessMode reports NI.
            if (!pBase)
            {
                m_pImpl.reset();
                return;
            }
            // Only the concrete Node type can share its implementation. Any other INode
            // implementation is rejected with an invalid-argument error.
            Node *other = dynamic_cast<Node *>(pBase);
            if (!other)
                throw Exception(__LINE__, __FILE__, "SetReference", "The node is not a node of a node map",
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            // Binding copies the shared_ptr, so both objects then refer to the same implementation
            // and see each other's changes. m_pNodeMap is not copied.
            if (other != this)
                m_pImpl = other->m_pImpl;
        }

        void Node::SetReference(ISelector *pBase)
        {
            // The selector is cross-cast to INode; a null selector passes through as null and
            // unbinds, as in the INode overload.
            INode *node = pBase ? dynamic_cast<INode *>(pBase) : nullptr;
            if (pBase && !node)
                throw Exception(__LINE__, __FILE__, "SetReference", "The selector is not a node",
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            SetReference(node);
        }

        gcstring Node::GetName(bool FullQualified) const
        {
            return Run(Impl(), "GetName", [&](Node::NodeImpl &n) {
                if (!FullQualified)
                    return Str(n.name);
                // The qualified form prefixes "Std::" for the Standard namespace and "Cust::" for
                // any other. For example, Width in Standard gives Std::Width.
                return Str((n.nameSpace == Standard ? "Std::" : "Cust::") + n.name);
            });
        }

        ENameSpace Node::GetNameSpace() const
        {
            return Run(Impl(), "GetNameSpace", [](Node::NodeImpl &n) { return n.nameSpace; });
        }

        EVisibility Node::GetVisibility() const
        {
            // The visibility returned is the node's own visibility combined with whatever
            // ImposeVisibility stored.
            return Run(Impl(), "GetVisibility", [](Node::NodeImpl &n) { return Combine(n.visibility, n.imposedVisibility); });
        }

        void Node::InvalidateNode()
        {
            // Uses the same engine::Changed hook as the impose methods.
            Run(Impl(), "InvalidateNode", [](Node::NodeImpl &n) { engine::Changed(n); });
        }

        bool Node::IsCachable() const
        {
            // Any effective caching mode other than NoCache counts as cachable.
            return Run(Impl(), "IsCachable", [](Node::NodeImpl &n) { return n.effectiveCaching != NoCache; });
        }

        EYesNo Node::IsAccessModeCacheable() const
        {
            return Run(Impl(), "IsAccessModeCacheable", [](Node::NodeImpl &n) { return n.accessCacheable; });
        }

        ECachingMode Node::GetCachingMode() const
        {
            return Run(Impl(), "GetCachingMode", [](Node::NodeImpl &n) { return n.effectiveCaching; });
        }

        int64_t Node::GetPollingTime() const
        {
            return Run(Impl(), "GetPollingTime", [](Node::NodeImpl &n) { return n.pollingTime; });
        }

        gcstring Node::GetToolTip() const
        {
            return Run(Impl(), "GetToolTip", [](Node::NodeImpl &n) { return Str(n.toolTip); });
        }

        gcstring Node::GetDescription() const
        {
            return Run(Impl(), "GetDescription", [](Node::NodeImpl &n) {
                // An empty description falls back to the tooltip text.
                return Str(n.description.empty() ? n.toolTip : n.description);
            });
        }

        gcstring Node::GetDisplayName() const
        {
            return Run(Impl(), "GetDisplayName", [](Node::NodeImpl &n) {
                // With no display name, an enum entry shows its symbolic and every other node
                // shows its name.
                return Str(n.displayName.empty() ? (n.kind == Kind::EnumEntry ? n.symbolic : n.name) : n.displayName);
            });
        }

        gcstring Node::GetDeviceName() const
        {
            return Run(Impl(), "GetDeviceName", [](Node::NodeImpl &n) { return Str(n.core->deviceName); });
        }

        void Node::GetChildren(NodeList_t &Children, ELinkType LinkType) const
        {
            Run(Impl(), "GetChildren", [&](Node::NodeImpl &n) {
                // The engine fills a local vector first, and Children is cleared only after
                // engine::Children returns. A throw from the engine therefore leaves the caller's
                // list untouched.
                std::vector<Node::NodeImpl *> out;
                engine::Children(n, LinkType, out);
                Children.clear();
                for (Node::NodeImpl *p : out)
                    Children.push_back(engine::Public(p));
            });
        }

        // Parents come from the same traversal with the ctParentNodes link type.
        void Node::GetParents(NodeList_t &Parents) const { GetChildren(Parents, ctParentNodes); }

        void Node::GetLockNodes(NodeList_t &LockNodes) const
        {
            Run(Impl(), "GetLockNodes", [&](Node::NodeImpl &n) {
                LockNodes.clear();
                // A node has at most one lock node, the one referenced by pIsLocked. Without it
                // the list stays empty.
                if (n.pIsLocked.p)
                    LockNodes.push_back(engine::Public(n.pIsLocked.p));
            });
        }

        CallbackHandleType Node::RegisterCallback(CNodeCallback *pCallback)
        {
            // A null callback is rejected before any ownership is taken.
            if (!pCallback)
                throw Exception(__LINE__, __FILE__, "RegisterCallback", "The callback is null",
                                CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
            // A local shared_ptr is taken so the registry entry can be made from it; it is
            // captured by reference in the lambda.
            std::shared_ptr<Node::NodeImpl> impl = m_pImpl;
            if (!impl)
                Unbound("RegisterCallback");
            return Run(*impl, "RegisterCallback", [&](Node::NodeImpl &n) {
                const CallbackHandleType h = g_nextHandle++;
                // Ownership of pCallback passes to a shared_ptr whose deleter calls Destroy
                // instead of delete. The object lives until it is deregistered and the last holder
                // lets go.
                n.callbacks.emplace_back(h, std::shared_ptr<CNodeCallback>(pCallback, [](CNodeCallback *c) { c->Destroy(); }));
                // The registry mutex is taken while the map lock is held. RemoveCallback uses the
                // same order, map lock first and registry second.
                std::lock_guard<std::mutex> lock(g_registryMutex);
                g_registry[h] = impl;
                return h;
            });
        }

        namespace
        {
            bool RemoveCallback(Node::NodeImpl &n, CallbackHandleType h)
            {
                // victim is declared outside the locked block, so the callback's Destroy runs only
                // after the map lock has been finished and released.
                std::shared_ptr<CNodeCallback> victim;
                {
                    MapLock lock(*n.core);
                    // Searches linearly by handle and removes only the first match. A handle from
                    // another node or an unknown handle removes nothing.
                    for (auto it = n.callbacks.begin(); it != n.callbacks.end(); ++it)
                        if (it->first == h)
                        {
                            victim = std::move(it->second);
                            n.callbacks.erase(it);
                            break;
                        }
                    {
                        std::lock_guard<std::mutex> reg(g_registryMutex);
                        // The registry entry is erased only when this node actually held the
                        // handle. A mismatched handle leaves another node's entry intact.
                        if (victim)
                            g_registry.erase(h);
                    }
                    lock.Finish();
                }
                // The callback object is destroyed here, outside the lock, unless a notification
                // still holds it.
                return victim != nullptr;
            }
        } // namespace

        bool Node::DeregisterCallback(CallbackHandleType hCallback)
        {
            // The local copy keeps the implementation alive while RemoveCallback runs. Only
            // callbacks of this node can be removed; a foreign handle returns false.
            std::shared_ptr<Node::NodeImpl> impl = m_pImpl;
            if (!impl)
                Unbound("DeregisterCallback");
            return RemoveCallback(*impl, hCallback);
        }

        bool Deregister(CallbackHandleType hCallback)
        {
            // Finds the owning node of a handle without needing a Node object. This works for
            // callbacks on any map.
            std::shared_ptr<Node::NodeImpl> impl;
            {
                std::lock_guard<std::mutex> lock(g_registryMutex);
                auto it = g_registry.find(hCallback);
                if (it == g_registry.end())
                    return false;
                impl = it->second.lock();
                // The node behind the handle no longer exists. The stale entry is pruned and false
                // is returned.
                if (!impl)
                {
                    g_registry.erase(it);
                    return false;
                }
            }
            // The registry mutex is released before RemoveCallback takes the map lock. Deregister
            // therefore never waits on a map lock while holding the registry mutex, which keeps
            // the lock order consistent with RegisterCallback.
            return RemoveCallback(*impl, hCallback);
        }

        INodeMap *Node::GetNodeMap() const
        {
            // A map set through SetNodeMap is returned without locking and even for an unbound
            // object.
            if (m_pNodeMap)
                return m_pNodeMap;
            return Run(Impl(), "GetNodeMap",
                       [](Node::NodeImpl &n) {
                           // The owning map is preferred; otherwise the core's public map is
                           // returned as an INodeMap.
                           return n.core->owner ? n.core->owner : static_cast<INodeMap *>(n.core->publicMap);
                       });
        }

        gcstring Node::GetEventID() const
        {
            return Run(Impl(), "GetEventID", [](Node::NodeImpl &n) { return Str(n.eventID); });
        }

        bool Node::IsStreamable() const
        {
            return Run(Impl(), "IsStreamable", [](Node::NodeImpl &n) { return n.streamable; });
        }

        void Node::GetPropertyNames(gcstring_vector &PropertyNames) const
        {
            Run(Impl(), "GetPropertyNames", [&](Node::NodeImpl &n) {
                // Names are listed in the order of the node's properties vector.
                PropertyNames.clear();
                for (const engine::Property &p : n.properties)
                    PropertyNames.push_back(Str(p.name));
            });
        }

        bool Node::GetProperty(const gcstring &PropertyName, gcstring &ValueStr, gcstring &AttributeStr)
        {
            return Run(Impl(), "GetProperty", [&](Node::NodeImpl &n) {
                // Searches linearly and takes the first property with a matching name. When
                // nothing matches, ValueStr and AttributeStr keep their previous contents and
                // false is returned.
                for (const engine::Property &p : n.properties)
                    if (p.name == PropertyName.ToStdString())
                    {
                        ValueStr = Str(p.value);
                        AttributeStr = Str(p.attribute);
                        return true;
                    }
                return false;
            });
        }

        void Node::ImposeAccessMode(EAccessMode ImposedAccessMode)
        {
            Run(Impl(), "ImposeAccessMode", [&](Node::NodeImpl &n) {
                // The imposed mode is stored as a runtime override, and engine::Changed propagates
                // the change.
                n.imposedRuntime = ImposedAccessMode;
                engine::Changed(n);
            });
        }

        void Node::ImposeVisibility(EVisibility ImposedVisibility)
        {
            // Unlike ImposeAccessMode, this only stores the value and does not call
            // engine::Changed.
            Run(Impl(), "ImposeVisibility", [&](Node::NodeImpl &n) { n.imposedVisibility = ImposedVisibility; });
        }

        INode *Node::GetAlias() const
        {
            // Returns the public node of pAlias, passing on whatever engine::Public gives for an
            // unset reference.
            return Run(Impl(), "GetAlias", [](Node::NodeImpl &n) { return engine::Public(n.pAlias.p); });
        }

        INode *Node::GetCastAlias() const
        {
            // The cast alias uses pCastAlias, the same reference that GetIntAlias, GetEnumAlias
            // and GetFloatAlias cast to their interfaces.
            return Run(Impl(), "GetCastAlias", [](Node::NodeImpl &n) { return engine::Public(n.pCastAlias.p); });
        }

        gcstring Node::GetDocuURL() const
        {
            return Run(Impl(), "GetDocuURL", [](Node::NodeImpl &n) { return Str(n.docuURL); });
        }

        bool Node::IsDeprecated() const
        {
            return Run(Impl(), "IsDeprecated", [](Node::NodeImpl &n) { return n.deprecated; });
        }

        EInterfaceType Node::GetPrincipalInterfaceType() const
        {
            return Run(Impl(), "GetPrincipalInterfaceType", [](Node::NodeImpl &n) {
                // Converter and SwissKnife kinds report as float interfaces, and their Int
                // variants as integer interfaces. Plain nodes, and any kind not listed, fall
                // through to intfIBase.
                switch (n.kind)
                {
                case Kind::Category:
                    return intfICategory;
                case Kind::Integer:
                case Kind::IntReg:
                case Kind::MaskedIntReg:
                case Kind::IntConverter:
                case Kind::IntSwissKnife:
                    return intfIInteger;
                case Kind::Float:
                case Kind::FloatReg:
                case Kind::Converter:
                case Kind::SwissKnife:
                    return intfIFloat;
                case Kind::Boolean:
                    return intfIBoolean;
                case Kind::Command:
                    return intfICommand;
                case Kind::String:
                case Kind::StringReg:
                    return intfIString;
                case Kind::Register:
                    return intfIRegister;
                case Kind::Enumeration:
                    return intfIEnumeration;
                case Kind::EnumEntry:
                    return intfIEnumEntry;
                case Kind::Port:
                    return intfIPort;
                case Kind::Node:
                    break;
                }
                return intfIBase;
            });
        }

        bool Node::IsFeature() const
        {
            return Run(Impl(), "IsFeature", [](Node::NodeImpl &n) { return n.isFeature; });
        }

        bool Node::operator==(int nullPtr) const
        {
            // Only a literal 0 may be compared. A bound or unbound Node object is never equal to
            // null, so this returns false for 0 and throws for anything else.
            if (nullPtr != 0)
                throw Exception(__LINE__, __FILE__, "operator==", "LogicalErrorException argument must be NULL",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            return false;
        }

        bool Node::operator!=(int nullPtr) const
        {
            // Mirrors operator==: returns true for 0 and throws for any other integer.
            if (nullPtr != 0)
                throw Exception(__LINE__, __FILE__, "operator!=", "LogicalErrorException argument must be NULL",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            return true;
        }

        // A map stored here takes precedence in GetNodeMap over the core's owner.
        void Node::SetNodeMap(INodeMap *pNodeMap) { m_pNodeMap = pNodeMap; }
        // Hands out a shared reference to the implementation; SetNodeHandle can later bind another
        // object to it.
        std::shared_ptr<Node::NodeImpl> Node::GetNodeHandle() const { return m_pImpl; }
        void Node::SetNodeHandle(std::shared_ptr<NodeImpl> pNodeHandle) { m_pImpl = std::move(pNodeHandle); }

        gcstring GetInterfaceName(IBase *pBase)
        {
            // A null pointer, or an IBase that is not an INode, throws a null-dereference logical
            // error. The error carries a fixed line and file constant instead of this location.
            INode *node = pBase ? dynamic_cast<INode *>(pBase) : nullptr;
            if (!node)
                throw Exception(160, CORV_GENAPI_POINTER_FILE, "operator->",
                                "LogicalErrorException NULL pointer dereferenced", CORVANTIS_ERR_GENICAM_LOGICAL);
            // Any interface type without its own case, including intfIBase, is named "IBase".
            switch (node->GetPrincipalInterfaceType())
            {
            case intfIValue:
                return "IValue";
            case intfIInteger:
                return "IInteger";
            case intfIBoolean:
                return "IBoolean";
            case intfICommand:
                return "ICommand";
            case intfIFloat:
                return "IFloat";
            case intfIString:
                return "IString";
            case intfIRegister:
                return "IRegister";
            case intfICategory:
                return "ICategory";
            case intfIEnumeration:
                return "IEnumeration";
            case intfIEnumEntry:
                return "IEnumEntry";
            case intfIPort:
                return "IPort";
            default:
                return "IBase";
            }
        }

        // ---- ValueNode

        ValueNode::ValueNode() = default;
        ValueNode::~ValueNode() = default;

        INode *ValueNode::GetNode()
        {
            // Impl is called only for its throw on an unbound object; the node itself is returned
            // as its own INode.
            Impl();
            return this;
        }

        gcstring ValueNode::ToString(bool Verify, bool IgnoreCache)
        {
            // Verify and IgnoreCache are passed on to the engine unchanged.
            return Run(Impl(), "ToString", [&](Node::NodeImpl &n) { return Str(engine::ToString(n, Verify, IgnoreCache)); });
        }

        void ValueNode::FromString(const gcstring &ValueStr, bool Verify)
        {
            // The gcstring is converted to std::string before the engine parses it.
            Run(Impl(), "FromString", [&](Node::NodeImpl &n) { engine::FromString(n, ValueStr.ToStdString(), Verify); });
        }

        bool ValueNode::IsValueCacheValid() const
        {
            return Run(Impl(), "IsValueCacheValid", [](Node::NodeImpl &n) { return engine::IsValueCacheValid(n); });
        }

        // ---- BooleanNode

        BooleanNode::BooleanNode() = default;
        BooleanNode::~BooleanNode() = default;

        void BooleanNode::SetValue(bool Value, bool Verify)
        {
            Run(Impl(), "SetValue", [&](Node::NodeImpl &n) { engine::SetBool(n, Value, Verify); });
        }

        IBoolean &BooleanNode::operator=(bool Value)
        {
            // Assignment always writes with verification on.
            SetValue(Value, true);
            return *this;
        }

        bool BooleanNode::GetValue(bool Verify, bool IgnoreCache)
        {
            // Verify and IgnoreCache go straight to the engine read.
            return Run(Impl(), "GetValue", [&](Node::NodeImpl &n) { return engine::GetBool(n, Verify, IgnoreCache); });
        }

        // ---- CategoryNode

        CategoryNode::CategoryNode() = default;
        CategoryNode::~CategoryNode() = default;

        void CategoryNode::GetFeatures(FeatureList_t &Features)
        {
            Run(Impl(), "GetFeatures", [&](Node::NodeImpl &n) {
                Features.clear();
                // Only features that have a public IValue are listed, in the order of pFeatures.
                for (const engine::Ref &r : n.pFeatures)
                    if (IValue *v = engine::PublicValue(r.p))
                        Features.push_back(v);
            });
        }

        // ---- CommandNode

        CommandNode::CommandNode() = default;
        CommandNode::~CommandNode() = default;

        void CommandNode::Execute(bool Verify)
        {
            // No availability check is made here, unlike IsDone; any access checks are left to
            // engine::Execute.
            Run(Impl(), "Execute", [&](Node::NodeImpl &n) { engine::Execute(n, Verify); });
        }

        void CommandNode::operator()() { Execute(true); }

        bool CommandNode::IsDone(bool Verify)
        {
            return Run(Impl(), "IsDone", [&](Node::NodeImpl &n) {
                // Availability is checked before the engine is asked whether the command is done.
                RequireAvailable(n, "IsDone");
                return engine::IsDone(n, Verify);
            });
        }

        // ---- EnumEntryNode

        EnumEntryNode::EnumEntryNode() = default;
        EnumEntryNode::~EnumEntryNode() = default;

        int64_t EnumEntryNode::GetValue()
        {
            // Returns the stored entry value without reading the device.
            return Run(Impl(), "GetValue", [](Node::NodeImpl &n) { return n.entryValue; });
        }

        gcstring EnumEntryNode::GetSymbolic()
        {
            return Run(Impl(), "GetSymbolic", [](Node::NodeImpl &n) { return Str(n.symbolic); });
        }

        double EnumEntryNode::GetNumericValue()
        {
            return Run(Impl(), "GetNumericValue", [](Node::NodeImpl &n) {
                // Without an explicit numeric value, the integer entry value is converted. For
                // example, entryValue 3 gives 3.0.
                return n.hasNumericValue ? n.numericValue : static_cast<double>(n.entryValue);
            });
        }

        bool EnumEntryNode::IsSelfClearing()
        {
            return Run(Impl(), "IsSelfClearing", [](Node::NodeImpl &n) { return n.selfClearing; });
        }

        // ---- EnumNode

        EnumNode::EnumNode() = default;
        EnumNode::~EnumNode() = default;

        void EnumNode::GetSymbolics(StringList_t &Symbolics)
        {
            Run(Impl(), "GetSymbolics", [&](Node::NodeImpl &n) {
                Symbolics.clear();
                // Null references and entries that are not currently available are skipped, so the
                // result can be shorter than entries.
                for (engine::Ref &r : n.entries)
                    if (r.p && engine::EntryAvailable(*r.p))
                        Symbolics.push_back(Str(r.p->symbolic));
            });
        }

        void EnumNode::GetEntries(NodeList_t &Entries)
        {
            Run(Impl(), "GetEntries", [&](Node::NodeImpl &n) {
                Entries.clear();
                // Uses the same filter as GetSymbolics, so both lists match entry for entry.
                for (engine::Ref &r : n.entries)
                    if (r.p && engine::EntryAvailable(*r.p))
                        Entries.push_back(engine::Public(r.p));
            });
        }

        IEnumeration &EnumNode::operator=(const gcstring &ValueStr)
        {
            // Assigning a string goes through FromString with verification, so the symbolic is
            // parsed by the engine.
            FromString(ValueStr, true);
            return *this;
        }

        void EnumNode::SetIntValue(int64_t Value, bool Verify)
        {
            Run(Impl(), "SetIntValue", [&](Node::NodeImpl &n) {
                // The order is writability first, then whether the value names an entry, then
                // whether that entry is available. The first failing check is reported with its
                // own error code.
                engine::CheckWritable(n, "SetIntValue");
                Node::NodeImpl *entry = engine::EntryByValue(n, Value);
                if (!entry)
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "value " + std::to_string(Value) + " is no entry of the enumeration", "SetIntValue");
                if (!engine::EntryAvailable(*entry))
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "entry '" + entry->symbolic + "' is not available",
                                 "SetIntValue");
                // The engine write is called with its own verify argument set to false, since the
                // checks above already ran.
                engine::SetInt(n, Value, false, true);
                // With Verify on and the node readable, the current entry is read back with
                // verification and without the cache. The result is discarded; only the
                // read-back's checks matter.
                if (Verify && IsReadable(engine::AccessMode(n)))
                    engine::CurrentEntry(n, true, true);
            });
        }

        gcstring EnumNode::operator*()
        {
            // Dereferencing reads without verification and may use the cache.
            return Run(Impl(), "operator*", [](Node::NodeImpl &n) { return Str(engine::ToString(n, false, false)); });
        }

        int64_t EnumNode::GetIntValue(bool Verify, bool IgnoreCache)
        {
            return Run(Impl(), "GetIntValue", [&](Node::NodeImpl &n) {
                // The raw integer is read without engine verification; IgnoreCache is forwarded.
                const int64_t v = engine::GetInt(n, false, IgnoreCache);
                // Verify here only requires the value to match some entry, available or not.
                // Unlike SetIntValue, availability is not checked.
                if (Verify && !engine::EntryByValue(n, v))
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                                 "value " + std::to_string(v) + " is no entry of the enumeration", "GetIntValue");
                return v;
            });
        }

        IEnumEntry *EnumNode::GetEntryByName(const gcstring &Symbolic)
        {
            return Run(Impl(), "GetEntryByName", [&](Node::NodeImpl &n) {
                // The cast yields null when no entry has that symbolic or when the public node is
                // not an IEnumEntry.
                return dynamic_cast<IEnumEntry *>(engine::Public(engine::EntryByName(n, Symbolic.ToStdString())));
            });
        }

        IEnumEntry *EnumNode::GetEntry(const int64_t IntValue)
        {
            return Run(Impl(), "GetEntry", [&](Node::NodeImpl &n) {
                // The lookup uses the same EntryByValue as SetIntValue, so unavailable entries are
                // found as well.
                return dynamic_cast<IEnumEntry *>(engine::Public(engine::EntryByValue(n, IntValue)));
            });
        }

        IEnumEntry *EnumNode::GetCurrentEntry(bool Verify, bool IgnoreCache)
        {
            return Run(Impl(), "GetCurrentEntry", [&](Node::NodeImpl &n) {
                // Verify and IgnoreCache are handed to the engine's current-entry lookup
                // unchanged.
                return dynamic_cast<IEnumEntry *>(engine::Public(engine::CurrentEntry(n, Verify, IgnoreCache)));
            });
        }

        // ---- FloatNode

        FloatNode::FloatNode() = default;
        FloatNode::~FloatNode() = default;

        void FloatNode::SetValue(double Value, bool Verify)
        {
            Run(Impl(), "SetValue", [&](Node::NodeImpl &n) { engine::SetFloat(n, Value, Verify); });
        }
        IFloat &FloatNode::operator=(double Value)
        {
            // Assignment always writes with verification on.
            SetValue(Value, true);
            return *this;
        }
        double FloatNode::GetValue(bool Verify, bool IgnoreCache)
        {
            return Run(Impl(), "GetValue", [&](Node::NodeImpl &n) { return engine::GetFloat(n, Verify, IgnoreCache); });
        }
        // Both operators read without verification and may use the cache.
        double FloatNode::operator()() { return GetValue(false, false); }
        double FloatNode::operator*() { return GetValue(false, false); }
        double FloatNode::GetMin()
        {
            return Run(Impl(), "GetMin", [](Node::NodeImpl &n) {
                // The bound is read only for an available node; the same applies to GetMax and
                // GetInc.
                RequireAvailable(n, "GetMin");
                return engine::FloatMin(n);
            });
        }
        double FloatNode::GetMax()
        {
            return Run(Impl(), "GetMax", [](Node::NodeImpl &n) {
                RequireAvailable(n, "GetMax");
                return engine::FloatMax(n);
            });
        }
        bool FloatNode::HasInc()
        {
            return Run(Impl(), "HasInc", [](Node::NodeImpl &n) { return engine::FloatHasInc(n); });
        }
        EIncMode FloatNode::GetIncMode()
        {
            return Run(Impl(), "GetIncMode", [](Node::NodeImpl &n) { return engine::IncMode(n); });
        }
        double FloatNode::GetInc()
        {
            return Run(Impl(), "GetInc", [](Node::NodeImpl &n) {
                RequireAvailable(n, "GetInc");
                return engine::FloatInc(n);
            });
        }
        double_autovector_t FloatNode::GetListOfValidValues(bool bounded)
        {
            return Run(Impl(), "GetListOfValidValues", [&](Node::NodeImpl &n) {
                double_autovector_t list;
                // With bounded set, min and max are fetched once and values are kept when they lie
                // inside the inclusive range. For example, a set of 1, 2 and 5 with min 2 and max
                // 4 gives just 2. Unbounded returns the whole set in stored order, and no
                // availability check is made.
                const double min = bounded ? engine::FloatMin(n) : 0.0, max = bounded ? engine::FloatMax(n) : 0.0;
                for (double v : n.fValidSet)
                    if (!bounded || (v >= min && v <= max))
                        list.push_back(v);
                return list;
            });
        }
        ERepresentation FloatNode::GetRepresentation()
        {
            return Run(Impl(), "GetRepresentation", [](Node::NodeImpl &n) {
                // An undefined representation is reported as PureNumber.
                return n.representation == _UndefinedRepresentation ? PureNumber : n.representation;
            });
        }
        gcstring FloatNode::GetUnit()
        {
            return Run(Impl(), "GetUnit", [](Node::NodeImpl &n) { return Str(n.unit); });
        }
        EDisplayNotation FloatNode::GetDisplayNotation()
        {
            return Run(Impl(), "GetDisplayNotation", [](Node::NodeImpl &n) { return n.displayNotation; });
        }
        int64_t FloatNode::GetDisplayPrecision()
        {
            return Run(Impl(), "GetDisplayPrecision", [](Node::NodeImpl &n) { return n.displayPrecision; });
        }
        void FloatNode::ImposeMin(double Value)
        {
            Run(Impl(), "ImposeMin", [&](Node::NodeImpl &n) {
                n.hasImposedMin = true;
                n.fImposedMin = Value;
                // The integer bound is rounded up so it never falls below the float bound, and
                // clamped at -9.2e18 so the cast stays inside the int64 range. For example, 2.3
                // gives 3 and -1e30 gives -9200000000000000000. Any non-finite value maps to the
                // int64 minimum.
                n.iImposedMin = std::isfinite(Value) ? static_cast<int64_t>(std::ceil(std::max(Value, -9.2e18)))
                                                     : std::numeric_limits<int64_t>::min();
                engine::Changed(n);
            });
        }
        void FloatNode::ImposeMax(double Value)
        {
            Run(Impl(), "ImposeMax", [&](Node::NodeImpl &n) {
                n.hasImposedMax = true;
                n.fImposedMax = Value;
                // The integer bound is rounded down and clamped at 9.2e18. For example, 7.9 gives
                // 7. Any non-finite value maps to the int64 maximum.
                n.iImposedMax = std::isfinite(Value) ? static_cast<int64_t>(std::floor(std::min(Value, 9.2e18)))
                                                     : std::numeric_limits<int64_t>::max();
                engine::Changed(n);
            });
        }
        IInteger *FloatNode::GetIntAlias()
        {
            // The cast yields null when the cast alias is unset or does not implement IInteger.
            return Run(Impl(), "GetIntAlias",
                       [](Node::NodeImpl &n) { return dynamic_cast<IInteger *>(engine::Public(n.pCastAlias.p)); });
        }
        IEnumeration *FloatNode::GetEnumAlias()
        {
            // Uses the same pCastAlias as GetIntAlias; only the target interface differs.
            return Run(Impl(), "GetEnumAlias",
                       [](Node::NodeImpl &n) { return dynamic_cast<IEnumeration *>(engine::Public(n.pCastAlias.p)); });
        }

        // ---- IntegerNode

        IntegerNode::IntegerNode() = default;
        IntegerNode::~IntegerNode() = default;

        void IntegerNode::SetValue(int64_t Value, bool Verify)
        {
            Run(Impl(), "SetValue", [&](Node::NodeImpl &n) { engine::SetInt(n, Value, Verify); });
        }
        IInteger &IntegerNode::operator=(int64_t Value)
        {
            // Assignment always writes with verification on.
            SetValue(Value, true);
            return *this;
        }
        int64_t IntegerNode::GetValue(bool Verify, bool IgnoreCache)
        {
            return Run(Impl(), "GetValue", [&](Node::NodeImpl &n) { return engine::GetInt(n, Verify, IgnoreCache); });
        }
        // Both operators read without verification and may use the cache.
        int64_t IntegerNode::operator()() { return GetValue(false, false); }
        int64_t IntegerNode::operator*() { return GetValue(false, false); }
        int64_t IntegerNode::GetMin()
        {
            return Run(Impl(), "GetMin", [](Node::NodeImpl &n) {
                // The bound is read only for an available node; GetMax and GetInc follow the same
                // rule.
                RequireAvailable(n, "GetMin");
                return engine::IntMin(n);
            });
        }
        int64_t IntegerNode::GetMax()
        {
            return Run(Impl(), "GetMax", [](Node::NodeImpl &n) {
                RequireAvailable(n, "GetMax");
                return engine::IntMax(n);
            });
        }
        EIncMode IntegerNode::GetIncMode()
        {
            return Run(Impl(), "GetIncMode", [](Node::NodeImpl &n) { return engine::IncMode(n); });
        }
        int64_t IntegerNode::GetInc()
        {
            return Run(Impl(), "GetInc", [](Node::NodeImpl &n) {
                RequireAvailable(n, "GetInc");
                return engine::IntInc(n);
            });
        }
        int64_autovector_t IntegerNode::GetListOfValidValues(bool bounded)
        {
            return Run(Impl(), "GetListOfValidValues", [&](Node::NodeImpl &n) {
                int64_autovector_t list;
                // Filtering works as in the float version, keeping values within the inclusive
                // range; unbounded returns the whole set.
                const int64_t min = bounded ? engine::IntMin(n) : 0, max = bounded ? engine::IntMax(n) : 0;
                for (int64_t v : n.iValidSet)
                    if (!bounded || (v >= min && v <= max))
                        list.push_back(v);
                return list;
            });
        }
        ERepresentation IntegerNode::GetRepresentation()
        {
            return Run(Impl(), "GetRepresentation", [](Node::NodeImpl &n) {
                return n.representation == _UndefinedRepresentation ? PureNumber : n.representation;
            });
        }
        gcstring IntegerNode::GetUnit()
        {
            return Run(Impl(), "GetUnit", [](Node::NodeImpl &n) { return Str(n.unit); });
        }
        void IntegerNode::ImposeMin(int64_t Value)
        {
            Run(Impl(), "ImposeMin", [&](Node::NodeImpl &n) {
                n.hasImposedMin = true;
                n.iImposedMin = Value;
                // The float copy of the bound is derived by conversion. int64 values beyond 2^53
                // may round to the nearest double.
                n.fImposedMin = static_cast<double>(Value);
                engine::Changed(n);
            });
        }
        void IntegerNode::ImposeMax(int64_t Value)
        {
            Run(Impl(), "ImposeMax", [&](Node::NodeImpl &n) {
                n.hasImposedMax = true;
                n.iImposedMax = Value;
                // The max is mirrored the same way; the float copy may round for very large
                // values.
                n.fImposedMax = static_cast<double>(Value);
                engine::Changed(n);
            });
        }
        IFloat *IntegerNode::GetFloatAlias()
        {
            // The cast yields null when the cast alias is unset or does not implement IFloat.
            return Run(Impl(), "GetFloatAlias",
                       [](Node::NodeImpl &n) { return dynamic_cast<IFloat *>(engine::Public(n.pCastAlias.p)); });
        }

        // ---- RegisterNode

        RegisterNode::RegisterNode() = default;
        RegisterNode::~RegisterNode() = default;

        void RegisterNode::Set(const uint8_t *pBuffer, int64_t Length, bool Verify)
        {
            // The buffer pointer and length go to the engine unchanged; length and access checks
            // are the engine's.
            Run(Impl(), "Set", [&](Node::NodeImpl &n) { engine::SetRegister(n, pBuffer, Length, Verify); });
        }
        void RegisterNode::Get(uint8_t *pBuffer, int64_t Length, bool Verify, bool IgnoreCache)
        {
            Run(Impl(), "Get", [&](Node::NodeImpl &n) { engine::GetRegister(n, pBuffer, Length, Verify, IgnoreCache); });
        }
        int64_t RegisterNode::GetLength()
        {
            return Run(Impl(), "GetLength", [](Node::NodeImpl &n) {
                // Non-register nodes are reported as an access error before the length is read;
                // GetAddress does the same.
                if (!n.IsRegister())
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "is no register", "GetLength");
                return engine::RegisterLength(n);
            });
        }
        int64_t RegisterNode::GetAddress()
        {
            return Run(Impl(), "GetAddress", [](Node::NodeImpl &n) {
                if (!n.IsRegister())
                    engine::Fail(n, CORVANTIS_ERR_GENICAM_ACCESS, "is no register", "GetAddress");
                return engine::RegisterAddress(n);
            });
        }

        // ---- StringNode

        StringNode::StringNode() = default;
        StringNode::~StringNode() = default;

        void StringNode::SetValue(const gcstring &Value, bool Verify)
        {
            Run(Impl(), "SetValue", [&](Node::NodeImpl &n) { engine::SetString(n, Value.ToStdString(), Verify); });
        }
        IString &StringNode::operator=(const gcstring &Value)
        {
            SetValue(Value, true);
            return *this;
        }
        gcstring StringNode::GetValue(bool Verify, bool IgnoreCache)
        {
            return Run(Impl(), "GetValue",
                       [&](Node::NodeImpl &n) { return Str(engine::GetString(n, Verify, IgnoreCache)); });
        }
        gcstring StringNode::operator()() { return GetValue(false, false); }
        gcstring StringNode::operator*() { return GetValue(false, false); }
        int64_t StringNode::GetMaxLength()
        {
            return Run(Impl(), "GetMaxLength", [](Node::NodeImpl &n) {
                Node::NodeImpl *t = &n;
                // Follows the pValue chain through String nodes for at most 64 hops, which bounds
                // the walk even for a cyclic chain. For example, String to String to a 16-byte
                // StringReg gives 16.
                for (int i = 0; i < 64 && t->kind == Kind::String && t->pValue.p; ++i)
                    t = t->pValue.p;
                if (t->kind == Kind::StringReg)
                    return engine::RegisterLength(*t);
                // The walk stopped on a node that is not a StringReg: a String without pValue, a
                // non-string target, or the 64-hop limit. The maxLength of that node is returned.
                return t->maxLength;
            });
        }

        // The register-backed value classes add no behaviour in this file; only their defaulted
        // constructors and destructors are defined here.
        FloatRegNode::FloatRegNode() = default;
        FloatRegNode::~FloatRegNode() = default;
        IntRegNode::IntRegNode() = default;
        IntRegNode::~IntRegNode() = default;
        StringRegNode::StringRegNode() = default;
        StringRegNode::~StringRegNode() = default;
    } // namespace GenApi
} // namespace Corvantis
