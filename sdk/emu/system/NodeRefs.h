// Node objects behind reference members (camera features, transport-layer record fields).
// Each object exists for the owner's whole life, so a member's address never changes; Bind
// makes it refer to the map's node of the same name, Unbind detaches it again (an unbound
// object reports NI and refuses every other operation).
#pragma once

#include <Corvantis/Corvantis.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvantis
{
    namespace Emu
    {
        class NodeRefs
        {
          public:
            NodeRefs() = default;
            NodeRefs(const NodeRefs &) = delete;
            NodeRefs &operator=(const NodeRefs &) = delete;

            template <class I> I &Make(const char *name);
            template <class E> GenApi::IEnumerationT<E> &MakeEnum(const char *name)
            {
                auto *p = new GenApi::CEnumerationTRef<E>();
                Keep(name, p, Kind::Enumeration);
                return *p;
            }

            // Binds every object whose node the map holds with the expected interface.
            void Bind(GenApi::INodeMap *map);
            void Unbind();

          private:
            enum class Kind { Float, Integer, Boolean, Command, String, Register, Enumeration };
            void Keep(const char *name, GenApi::Node *node, Kind kind);
            struct Item
            {
                std::string name;
                std::unique_ptr<GenApi::Node> node;
                Kind kind;
            };
            std::vector<Item> m_items;
        };

        template <> inline GenApi::IFloat &NodeRefs::Make<GenApi::IFloat>(const char *name)
        {
            auto *p = new GenApi::FloatNode();
            Keep(name, p, Kind::Float);
            return *p;
        }
        template <> inline GenApi::IInteger &NodeRefs::Make<GenApi::IInteger>(const char *name)
        {
            auto *p = new GenApi::IntegerNode();
            Keep(name, p, Kind::Integer);
            return *p;
        }
        template <> inline GenApi::IBoolean &NodeRefs::Make<GenApi::IBoolean>(const char *name)
        {
            auto *p = new GenApi::BooleanNode();
            Keep(name, p, Kind::Boolean);
            return *p;
        }
        template <> inline GenApi::ICommand &NodeRefs::Make<GenApi::ICommand>(const char *name)
        {
            auto *p = new GenApi::CommandNode();
            Keep(name, p, Kind::Command);
            return *p;
        }
        template <> inline GenApi::IString &NodeRefs::Make<GenApi::IString>(const char *name)
        {
            auto *p = new GenApi::StringNode();
            Keep(name, p, Kind::String);
            return *p;
        }
        template <> inline GenApi::IRegister &NodeRefs::Make<GenApi::IRegister>(const char *name)
        {
            auto *p = new GenApi::RegisterNode();
            Keep(name, p, Kind::Register);
            return *p;
        }
    } // namespace Emu
} // namespace Corvantis
