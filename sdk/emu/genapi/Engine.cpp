// The emulator's interface to the engine (see Engine.h).

#include "Engine.h"

#include "EngineMap.h"

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            namespace
            {
                // Builds the exception from this file's name and line, so every argument error in
                // this file reports the same place and the caller's function name. Being noreturn
                // lets CoreOf end on a call to it without a return statement.
                [[noreturn]] void Invalid(const char *func, const char *what)
                {
                    throw Exception(__LINE__, __FILE__, func, what, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
                }

                // Accepts either a NodeMap wrapper or an EngineNodeMap itself and hands back a
                // copy of the shared core pointer. The copy keeps the core alive for as long as
                // the caller holds it.
                std::shared_ptr<MapCore> CoreOf(INodeMap &map, const char *func)
                {
                    INodeMap *p = &map;
                    // A NodeMap is unwrapped through its handle and then checked again below, so a
                    // wrapper whose handle is not an EngineNodeMap is also refused.
                    if (NodeMap *n = dynamic_cast<NodeMap *>(p))
                        p = static_cast<INodeMapDyn *>(n->GetNodeMapHandle());
                    if (EngineNodeMap *e = dynamic_cast<EngineNodeMap *>(p))
                        return e->Core();
                    Invalid(func, "The node map is not a node map of this engine");
                }

                std::shared_ptr<Impl> ImplOf(INode *node, const char *func)
                {
                    // A null node skips the cast. A node from another implementation, or a Node
                    // without a handle, ends in the same error.
                    Node *n = node ? dynamic_cast<Node *>(node) : nullptr;
                    std::shared_ptr<Impl> impl = n ? n->GetNodeHandle() : nullptr;
                    if (!impl)
                        Invalid(func, "The node is null or not a node of this engine");
                    return impl;
                }

                // Runs f on the node's data with the map's lock held, and returns whatever f
                // returns. Finish is called only when f returns normally. If f throws, the MapLock
                // is left to its destructor.
                template <class F> auto Locked(INode *node, const char *func, F &&f) -> decltype(f(std::declval<Impl &>()))
                {
                    std::shared_ptr<Impl> impl = ImplOf(node, func);
                    MapLock lock(*impl->core);
                    // The detached flag is checked after the lock is taken, so the map cannot be
                    // cleared between the check and the call of f.
                    if (impl->detached)
                        Invalid(func, "The node's map was cleared or destroyed");
                    // The void case needs its own branch because `auto r = f(*impl)` does not
                    // compile when f returns void.
                    if constexpr (std::is_void<decltype(f(*impl))>::value)
                    {
                        f(*impl);
                        lock.Finish();
                    }
                    else
                    {
                        auto r = f(*impl);
                        lock.Finish();
                        return r;
                    }
                }
            } // namespace

            std::unique_ptr<NodeMap> CreateNodeMap(const std::string &xml, IPort *port, const std::string &deviceName,
                                                   const std::string &portName)
            {
                std::unique_ptr<NodeMap> map(new NodeMap(gcstring(deviceName)));
                // The description is loaded before connecting, because Connect reports false when
                // the description has no port of that name.
                map->LoadXMLFromString(gcstring(xml));
                if (port)
                {
                    // An empty port name selects the one-argument Connect overload.
                    const bool connected = portName.empty() ? map->Connect(port) : map->Connect(port, gcstring(portName));
                    if (!connected)
                        Invalid("CreateNodeMap", "The description has no port of that name");
                }
                // Protection comes last, so the load above is still allowed.
                ProtectNodeMap(*map);
                return map;
            }

            void ProtectNodeMap(INodeMap &map)
            {
                std::shared_ptr<MapCore> core = CoreOf(map, "ProtectNodeMap");
                // The mutex is recursive, so a thread that already holds the map's lock, for
                // example inside a MapGuard or a write hook, can call this without deadlocking.
                std::lock_guard<std::recursive_mutex> lock(core->mutex);
                core->deviceMap = true;
            }

            INode *FindNode(INodeMap &map, const std::string &name)
            {
                std::shared_ptr<MapCore> core = CoreOf(map, "FindNode");
                std::lock_guard<std::recursive_mutex> lock(core->mutex);
                return Public(core->Find(name));
            }

            int64_t GetIntInternal(INode *node)
            {
                return Locked(node, "GetIntInternal", [](Impl &n) { return NumToIntChecked(n, GetNum(n, true, true)); });
            }

            double GetFloatInternal(INode *node)
            {
                return Locked(node, "GetFloatInternal", [](Impl &n) { return GetNum(n, true, true).AsDouble(); });
            }

            std::string GetStringInternal(INode *node)
            {
                return Locked(node, "GetStringInternal", [](Impl &n) {
                    // String nodes return their text directly. Every other kind is formatted
                    // through ToString.
                    if (n.kind == Kind::String || n.kind == Kind::StringReg)
                        return GetString(n, false, true, true);
                    return ToString(n, false, true);
                });
            }

            void SetIntInternal(INode *node, int64_t value)
            {
                Locked(node, "SetIntInternal", [&](Impl &n) {
                    // Any nonzero value counts as true on a Boolean node, so writing 5 sets true.
                    if (n.kind == Kind::Boolean)
                        SetBool(n, value != 0, false, true);
                    else
                        SetInt(n, value, false, true);
                });
            }

            void SetFloatInternal(INode *node, double value)
            {
                Locked(node, "SetFloatInternal", [&](Impl &n) { SetFloat(n, value, false, true); });
            }

            void SetBoolInternal(INode *node, bool value)
            {
                Locked(node, "SetBoolInternal", [&](Impl &n) {
                    // Nodes that are not Boolean receive 1 for true and 0 for false through the
                    // integer path.
                    if (n.kind == Kind::Boolean)
                        SetBool(n, value, false, true);
                    else
                        SetInt(n, value ? 1 : 0, false, true);
                });
            }

            void SetStringInternal(INode *node, const std::string &value)
            {
                Locked(node, "SetStringInternal", [&](Impl &n) {
                    // String nodes are written directly. Other kinds are parsed from the text.
                    if (n.kind == Kind::String || n.kind == Kind::StringReg)
                        SetString(n, value, false, true);
                    else
                        FromString(n, value, false, true);
                });
            }

            void SetEnumInternal(INode *node, const std::string &symbolic)
            {
                Locked(node, "SetEnumInternal", [&](Impl &n) {
                    // Only enumeration nodes get as far as the symbolic write.
                    if (n.kind != Kind::Enumeration)
                        Fail(n, CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "is no enumeration", "SetEnumInternal");
                    SetEnumSymbolic(n, symbolic, false, true);
                });
            }

            void Invalidate(INode *node)
            {
                Locked(node, "Invalidate", [](Impl &n) { Changed(n); });
            }

            int AddAfterWriteHook(INode *node, WriteHook hook)
            {
                // An empty hook is refused before any lock is taken.
                if (!hook)
                    Invalid("AddAfterWriteHook", "The hook is empty");
                return Locked(node, "AddAfterWriteHook", [&](Impl &n) {
                    // The counter lives on the map core, so hook ids are unique across all nodes
                    // of one map, not only within this node.
                    const int id = n.core->nextHookId++;
                    n.hooks.emplace_back(id, std::move(hook));
                    return id;
                });
            }

            void RemoveAfterWriteHook(INode *node, int hookId)
            {
                Locked(node, "RemoveAfterWriteHook", [&](Impl &n) {
                    // Removes the first entry with a matching id. An unknown id does nothing.
                    for (auto it = n.hooks.begin(); it != n.hooks.end(); ++it)
                        if (it->first == hookId)
                        {
                            n.hooks.erase(it);
                            break;
                        }
                });
            }

            Node *FindTypedRef(INodeMap &map, const std::string &name, const char *type)
            {
                // Errors name "EnumT" because these lookups serve that template.
                std::shared_ptr<MapCore> core = CoreOf(map, "EnumT");
                std::lock_guard<std::recursive_mutex> lock(core->mutex);
                auto it = core->typedRefs.find({name, type});
                return it == core->typedRefs.end() ? nullptr : it->second.get();
            }

            Node *StoreTypedRef(INodeMap &map, const std::string &name, const char *type, std::unique_ptr<Node> ref)
            {
                std::shared_ptr<MapCore> core = CoreOf(map, "EnumT");
                std::lock_guard<std::recursive_mutex> lock(core->mutex);
                // operator[] creates an empty slot for a new key. If a view is already stored
                // under the name and type, it is kept, the passed-in one is destroyed, and the
                // stored pointer is returned.
                std::unique_ptr<Node> &slot = core->typedRefs[{name, type}];
                if (!slot)
                    slot = std::move(ref);
                return slot.get();
            }

            // core is declared before lock, so it is constructed first and destroyed after the
            // lock is released.
            struct MapGuard::State
            {
                std::shared_ptr<MapCore> core;
                MapLock lock;
                explicit State(std::shared_ptr<MapCore> c) : core(std::move(c)), lock(*core) {}
            };

            // The map's lock is held from construction until the destructor deletes State.
            MapGuard::MapGuard(INodeMap &map) : m_state(new State(CoreOf(map, "MapGuard"))) {}
            MapGuard::~MapGuard() { delete m_state; }
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis
