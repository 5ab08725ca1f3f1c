/*
 * Keeps the node objects handed out by the header's Make functions alive for the owner's whole
 * life and points them at a loaded node map. Keep takes ownership of each new object along with
 * its feature name and expected interface kind. Bind looks each name up in the map and either
 * attaches or detaches every object, so it can be run again for another map. Unbind detaches them
 * all.
 */
#include "NodeRefs.h"

namespace Corvantis
{
    namespace Emu
    {
        void NodeRefs::Keep(const char *name, GenApi::Node *node, Kind kind)
        {
            // If push_back throws, the temporary Item still owns the object and deletes it. Once
            // stored, the reference Make returned stays valid, because the vector moves the
            // unique_ptr and not the object it points to.
            std::unique_ptr<GenApi::Node> owned(node);
            m_items.push_back(Item{name, std::move(owned), kind});
        }

        void NodeRefs::Bind(GenApi::INodeMap *map)
        {
            for (Item &item : m_items)
            {
                // A null map or an unknown name gives a null node, which fails every dynamic_cast
                // below, so the item ends up detached.
                GenApi::INode *node = map ? map->GetNode(GenICam::gcstring(item.name.c_str())) : nullptr;
                bool fits = false;
                switch (item.kind)
                {
                case Kind::Float: fits = dynamic_cast<GenApi::IFloat *>(node) != nullptr; break;
                case Kind::Integer: fits = dynamic_cast<GenApi::IInteger *>(node) != nullptr; break;
                case Kind::Boolean: fits = dynamic_cast<GenApi::IBoolean *>(node) != nullptr; break;
                case Kind::Command: fits = dynamic_cast<GenApi::ICommand *>(node) != nullptr; break;
                case Kind::String: fits = dynamic_cast<GenApi::IString *>(node) != nullptr; break;
                case Kind::Register: fits = dynamic_cast<GenApi::IRegister *>(node) != nullptr; break;
                case Kind::Enumeration: fits = dynamic_cast<GenApi::IEnumeration *>(node) != nullptr; break;
                }
                // A node with the wrong interface is treated like a missing one, so an object is
                // never bound to a node it cannot drive.
                if (fits)
                    item.node->SetReference(node);
                else
                    item.node->SetNodeHandle(nullptr);
            }
        }

        void NodeRefs::Unbind()
        {
            for (Item &item : m_items)
                item.node->SetNodeHandle(nullptr);
        }
    } // namespace Emu
} // namespace Corvantis
