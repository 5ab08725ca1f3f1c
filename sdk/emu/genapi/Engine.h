// The node-map engine's private interface for the emulated devices (not part of the SDK's
// public headers; the binding never includes it).
//
// A device is a register file behind an IPort: the emulator loads the device's description,
// connects its port and lets the engine do the rest (access modes, ranges, caching,
// invalidation, callbacks). The functions below add what firmware needs beyond the public
// interfaces:
//  - CreateNodeMap: a NodeMap over the description with the port connected; the map does not own
//    the port (the port must outlive the map) and refuses ClearAllNodes and reloading.
//  - Internal reads and writes that bypass access modes and ranges (status values a user may
//    only read, values the device adjusts). They still go through pValue chains and the port,
//    invalidate what depends on the node and fire its callbacks.
//  - Invalidate: tells the engine a value changed on the device side (callbacks fire).
//  - After-write hooks: run after every successful write of a node, on the writing thread, with
//    the map's lock held (so do not wait there for another thread that uses the map); a hook may
//    read and write nodes of the same map.
//  - EnumT: a typed enumeration view of a node, owned by the map (same object on every call).
//  - MapGuard: holds the map's lock across several operations; node callbacks queued meanwhile
//    run when the guard is released.
// Every function throws Corvantis::Exception (CORVANTIS_ERR_GENICAM_*) for a null node, a node
// that does not belong to this engine or a value of the wrong kind. The functions are exported
// (for the emulator's C++ tests) but the header stays out of the SDK's include tree.
#ifndef CORV_EMU_GENAPI_ENGINE_H
#define CORV_EMU_GENAPI_ENGINE_H

#include <Corvantis/Corvantis.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            CORV_API std::unique_ptr<NodeMap> CreateNodeMap(const std::string &xml, IPort *port, const std::string &deviceName,
                                                   const std::string &portName = std::string());

            // Refuses ClearAllNodes and reloading from now on (done by CreateNodeMap).
            CORV_API void ProtectNodeMap(INodeMap &map);

            // Null when the map holds no node of that name.
            CORV_API INode *FindNode(INodeMap &map, const std::string &name);

            CORV_API int64_t GetIntInternal(INode *node);
            CORV_API double GetFloatInternal(INode *node);
            CORV_API std::string GetStringInternal(INode *node); // the value as text (ToString)
            CORV_API void SetIntInternal(INode *node, int64_t value);
            CORV_API void SetFloatInternal(INode *node, double value);
            CORV_API void SetBoolInternal(INode *node, bool value);
            CORV_API void SetStringInternal(INode *node, const std::string &value); // strings; FromString for others
            CORV_API void SetEnumInternal(INode *node, const std::string &symbolic);

            CORV_API void Invalidate(INode *node);

            using WriteHook = std::function<void(INode *node)>;
            CORV_API int AddAfterWriteHook(INode *node, WriteHook hook);
            CORV_API void RemoveAfterWriteHook(INode *node, int hookId);

            // Typed enumeration views.
            CORV_API Node *FindTypedRef(INodeMap &map, const std::string &name, const char *type);
            CORV_API Node *StoreTypedRef(INodeMap &map, const std::string &name, const char *type, std::unique_ptr<Node> ref);

            template <class E> IEnumerationT<E> *EnumT(INodeMap *map, const char *name)
            {
                if (!map || !name)
                    return nullptr;
                if (Node *known = FindTypedRef(*map, name, typeid(E).name()))
                    return dynamic_cast<IEnumerationT<E> *>(known);
                IEnumeration *node = dynamic_cast<IEnumeration *>(FindNode(*map, name));
                if (!node)
                    return nullptr;
                std::unique_ptr<CEnumerationTRef<E>> ref(new CEnumerationTRef<E>());
                ref->SetReference(node);
                CEnumerationTRef<E> *raw = ref.get();
                StoreTypedRef(*map, name, typeid(E).name(), std::unique_ptr<Node>(ref.release()));
                return raw;
            }

            class CORV_API MapGuard
            {
              public:
                explicit MapGuard(INodeMap &map);
                ~MapGuard();
                MapGuard(const MapGuard &) = delete;
                MapGuard &operator=(const MapGuard &) = delete;

              private:
                struct State;
                State *m_state;
            };
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis

#endif
