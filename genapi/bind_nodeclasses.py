"""The node implementation classes of the node-map engine (Node, ValueNode and the typed
node classes). Python receives nodes as interface pointers only, which do not convert
to these classes; the classes are wrapped for completeness, each with the operations of
the interface it implements and a SetReference of its own."""
from model import Class

from genapi import nodeops as ops
from genapi.nodeops import F, INODE, NS, P

HANDLE = f"std::shared_ptr< {NS}Node::NodeImpl >"


def node_class(name, bases, methods):
    return Class(NS + name, name, bases=[NS + b for b in bases], methods=methods + [
        F("SetReference", [P("pBase", INODE)]),
    ])


NODE = Class(f"{NS}Node", "Node", bases=[f"{NS}INode"], methods=[
    m for m in ops.inode("node")] + [
    F("SetReference", [P("pBase", INODE)]),
    F("SetReference", [P("pBase", f"{NS}ISelector *")]),
    F("SetNodeMap", [P("pNodeMap", f"{NS}INodeMap *")]),
    # one more owner of the node's shared state, owned by the returned object
    F("GetNodeHandle", result=HANDLE, const=True),
    F("SetNodeHandle", [P("pNodeHandle", HANDLE)]),
])

CLASSES = [
    NODE,
    Class(HANDLE, "NodeImplHandle"),
    node_class("ValueNode", ["IValue", "Node"], ops.ivalue("node")),
    node_class("BooleanNode", ["IBoolean", "ValueNode"], ops.iboolean("node")),
    node_class("CategoryNode", ["ICategory", "ValueNode"], ops.icategory("node")),
    node_class("FloatNode", ["IFloat", "ValueNode"], ops.ifloat("node") + [
        F("GetIntAlias", result=f"{NS}IInteger *"),
        F("GetEnumAlias", result=f"{NS}IEnumeration *"),
    ]),
    node_class("IntegerNode", ["IInteger", "ValueNode"], ops.iinteger("node") + [
        F("GetFloatAlias", result=f"{NS}IFloat *"),
    ]),
    node_class("EnumNode", ["IEnumeration", "ValueNode"], ops.ienumeration("node")),
    node_class("StringNode", ["IString", "ValueNode"], ops.istring("node")),
    node_class("CommandNode", ["ICommand", "ValueNode"], ops.icommand("node")),
    node_class("EnumEntryNode", ["IEnumEntry", "ValueNode"], ops.ienumentry("node")),
    node_class("RegisterNode", ["IRegister", "ValueNode"], [
        # the pointer form only: the bytearray forms belong to IRegister and CRegisterPtr
        F("Get", [P("pBuffer", "uint8_t *"), P("Length", "int64_t"), P("Verify", "bool", "False"),
                  P("IgnoreCache", "bool", "False")], custom="_wrap_RegisterNode_Get", flags=1,
          prototype="void Get(uint8_t *pBuffer, int64_t Length, bool Verify=false, bool IgnoreCache=false)",
          doc="The caller vouches that pBuffer holds Length writable bytes. A null pBuffer (None) "
              "is refused unless Length is 0; a negative Length is refused."),
        F("Set", [P("pBuffer", "uint8_t const *"), P("Verify", "bool", "True")],
          custom="_wrap_RegisterNode_Set", flags=1,
          prototype="void Set(uint8_t const *pBuffer, int64_t Length, bool Verify=true)",
          doc="Writes the bytes of pBuffer (a numpy array or a sequence of ints, converted to "
              "unsigned bytes) to the register; the length is the array's."),
        F("GetLength", result="int64_t"),
        F("GetAddress", result="int64_t"),
    ]),
    node_class("IntRegNode", ["IntegerNode", "RegisterNode"], []),
    node_class("FloatRegNode", ["FloatNode", "RegisterNode"], []),
    node_class("StringRegNode", ["RegisterNode", "StringNode"], []),
]

# the implementation classes live in the engine; their typedef names share descriptors
ALIASES = {f"{NS}{alias}": f"{NS}{cls}" for alias, cls in [
    ("CNodeRef", "Node"), ("CSelectorRef", "Node"), ("CValueRef", "ValueNode"),
    ("CBooleanRef", "BooleanNode"), ("CCategoryRef", "CategoryNode"), ("CFloatRef", "FloatNode"),
    ("CIntegerRef", "IntegerNode"), ("CEnumerationRef", "EnumNode"), ("CStringRef", "StringNode"),
    ("CCommandRef", "CommandNode"), ("CEnumEntryRef", "EnumEntryNode"), ("CRegisterRef", "RegisterNode"),
    ("CNodeMapRef", "NodeMap")]}
