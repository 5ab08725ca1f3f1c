// The four transport-layer records: reference fields bound over a node map at construction.
#include <Corvantis/Corvantis.h>

#include "NodeRefs.h"

namespace Corvantis
{
// Defines record R's destructor, which deletes the references object that R's constructor
// allocated with new.
#define CORV_TL_DEFINE(R)                                                                                    \
    TransportLayer##R::~TransportLayer##R() { delete m_pRefs; }

// Member initialisers of one record's fields, in declaration order.
#define CORV_TL_FIELD(record, field, type) CORV_TL_INIT_##record(field, m_pRefs->Make<GenApi::type>(#field))
// Enumeration fields go through MakeEnum with their enum type instead of Make with a GenApi node
// type, but route through the same per-record switch.
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_INIT_##record(field, m_pRefs->MakeEnum<enumType>(#field))
// These four switches default to expanding to nothing, so each field entry of the included feature
// list produces code only while its own record's switch is turned on.
#define CORV_TL_INIT_TransportLayerSystem(field, expr)
#define CORV_TL_INIT_TransportLayerInterface(field, expr)
#define CORV_TL_INIT_TransportLayerDevice(field, expr)
#define CORV_TL_INIT_TransportLayerStream(field, expr)

    // ---- system
#undef CORV_TL_INIT_TransportLayerSystem
// Turned on only for the system record, so this include yields ", field(expr)" initialisers for
// system fields alone.
#define CORV_TL_INIT_TransportLayerSystem(field, expr) , field(expr)
    // Member initialisers run in declaration order, not written order, so m_pRefs must be declared
    // before every field, or Make would run on an unset pointer.
    TransportLayerSystem::TransportLayerSystem(GenApi::INodeMap *nodeMapTLDevice)
        : m_pRefs(new Emu::NodeRefs)
#define CORV_TL_FIELD(record, field, type) CORV_TL_INIT_##record(field, m_pRefs->Make<GenApi::type>(#field))
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_INIT_##record(field, m_pRefs->MakeEnum<enumType>(#field))
#include <Corvantis/GeneratedFeatures.h>
    {
        // Each field was created by name during initialisation; Bind runs only once all of them
        // exist.
        m_pRefs->Bind(nodeMapTLDevice);
    }
#undef CORV_TL_INIT_TransportLayerSystem
// Switched off again before the next include, or system fields would appear in the interface
// constructor and fail to compile.
#define CORV_TL_INIT_TransportLayerSystem(field, expr)

    // ---- interface
#undef CORV_TL_INIT_TransportLayerInterface
// Same on-include-off pattern as the system record.
#define CORV_TL_INIT_TransportLayerInterface(field, expr) , field(expr)
    TransportLayerInterface::TransportLayerInterface(GenApi::INodeMap *nodeMapTLDevice)
        : m_pRefs(new Emu::NodeRefs)
#define CORV_TL_FIELD(record, field, type) CORV_TL_INIT_##record(field, m_pRefs->Make<GenApi::type>(#field))
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_INIT_##record(field, m_pRefs->MakeEnum<enumType>(#field))
#include <Corvantis/GeneratedFeatures.h>
    {
        m_pRefs->Bind(nodeMapTLDevice);
    }
#undef CORV_TL_INIT_TransportLayerInterface
#define CORV_TL_INIT_TransportLayerInterface(field, expr)

    // ---- device
#undef CORV_TL_INIT_TransportLayerDevice
#define CORV_TL_INIT_TransportLayerDevice(field, expr) , field(expr)
    TransportLayerDevice::TransportLayerDevice(GenApi::INodeMap *nodeMapTLDevice)
        : m_pRefs(new Emu::NodeRefs)
#define CORV_TL_FIELD(record, field, type) CORV_TL_INIT_##record(field, m_pRefs->Make<GenApi::type>(#field))
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_INIT_##record(field, m_pRefs->MakeEnum<enumType>(#field))
#include <Corvantis/GeneratedFeatures.h>
    {
        m_pRefs->Bind(nodeMapTLDevice);
    }
#undef CORV_TL_INIT_TransportLayerDevice
#define CORV_TL_INIT_TransportLayerDevice(field, expr)

    // ---- stream
#undef CORV_TL_INIT_TransportLayerStream
#define CORV_TL_INIT_TransportLayerStream(field, expr) , field(expr)
    TransportLayerStream::TransportLayerStream(GenApi::INodeMap *nodeMapTLDevice)
        : m_pRefs(new Emu::NodeRefs)
#define CORV_TL_FIELD(record, field, type) CORV_TL_INIT_##record(field, m_pRefs->Make<GenApi::type>(#field))
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_INIT_##record(field, m_pRefs->MakeEnum<enumType>(#field))
#include <Corvantis/GeneratedFeatures.h>
    {
        m_pRefs->Bind(nodeMapTLDevice);
    }

    // Expanded after all four constructors, giving each record the destructor defined above.
    CORV_TL_DEFINE(System)
    CORV_TL_DEFINE(Interface)
    CORV_TL_DEFINE(Device)
    CORV_TL_DEFINE(Stream)
} // namespace Corvantis
