#ifndef CORVANTIS_GENAPI_NODE_H
#define CORVANTIS_GENAPI_NODE_H

#include "IBoolean.h"
#include "ICategory.h"
#include "ICommand.h"
#include "IEnumEntry.h"
#include "IEnumeration.h"
#include "IFloat.h"
#include "IInteger.h"
#include "IRegister.h"
#include "IString.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Node implementations of the node-map engine.
        class CORV_API Node : virtual public INode
        {
          public:
            ~Node() override = default;
        };

        class CORV_API ValueNode : virtual public IValue, virtual public Node
        {
          public:
            ~ValueNode() override = default;
        };

        class CORV_API BooleanNode : virtual public IBoolean, virtual public ValueNode
        {
          public:
            ~BooleanNode() override = default;
        };

        class CORV_API CategoryNode : virtual public ICategory, virtual public ValueNode
        {
          public:
            ~CategoryNode() override = default;
        };

        class CORV_API CommandNode : virtual public ICommand, virtual public ValueNode
        {
          public:
            ~CommandNode() override = default;
        };

        class CORV_API EnumEntryNode : virtual public IEnumEntry, virtual public ValueNode
        {
          public:
            ~EnumEntryNode() override = default;
        };

        class CORV_API EnumNode : virtual public IEnumeration, virtual public ValueNode
        {
          public:
            ~EnumNode() override = default;
        };

        class CORV_API FloatNode : virtual public IFloat, virtual public ValueNode
        {
          public:
            ~FloatNode() override = default;
        };

        class CORV_API IntegerNode : virtual public IInteger, virtual public ValueNode
        {
          public:
            ~IntegerNode() override = default;
        };

        class CORV_API RegisterNode : virtual public IRegister, virtual public ValueNode
        {
          public:
            ~RegisterNode() override = default;
        };

        class CORV_API StringNode : virtual public IString, virtual public ValueNode
        {
          public:
            ~StringNode() override = default;
        };

        // Register-backed values: the value view and the raw register view of one node.
        class CORV_API FloatRegNode : virtual public FloatNode, virtual public RegisterNode
        {
          public:
            ~FloatRegNode() override = default;
        };

        class CORV_API IntRegNode : virtual public IntegerNode, virtual public RegisterNode
        {
          public:
            ~IntRegNode() override = default;
        };

        class CORV_API StringRegNode : virtual public RegisterNode, virtual public StringNode
        {
          public:
            ~StringRegNode() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
