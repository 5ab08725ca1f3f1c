#ifndef CORVANTIS_TRANSPORTLAYERINTERFACE_H
#define CORVANTIS_TRANSPORTLAYERINTERFACE_H

#include "TransportLayerDefs.h"

namespace Corvantis
{
    // Typed access to the standard nodes of a transport-layer interface node map. Each field
    // refers to the node of the same name in the map given to the constructor; a field whose
    // node the map lacks (or every field, for a null map) refers to an unbound node, which
    // reports access mode NI and refuses every operation. The record must not outlive the map.
    class CORV_API TransportLayerInterface
    {
      public:
        explicit TransportLayerInterface(GenApi::INodeMap *nodeMapTLDevice);
        ~TransportLayerInterface();
        TransportLayerInterface(const TransportLayerInterface &) = delete;
        TransportLayerInterface &operator=(const TransportLayerInterface &) = delete;

      private:
        Emu::NodeRefs *m_pRefs; // owns the node objects the fields below refer to

      public:
#define CORV_TL_FIELD(record, field, type) CORV_TL_DECL_##record(field, GenApi::type)
#define CORV_TL_FIELD_ENUM(record, field, enumType) CORV_TL_DECL_##record(field, GenApi::IEnumerationT<enumType>)
#define CORV_TL_DECL_TransportLayerSystem(field, T)
#define CORV_TL_DECL_TransportLayerInterface(field, T)
#define CORV_TL_DECL_TransportLayerDevice(field, T)
#define CORV_TL_DECL_TransportLayerStream(field, T)
#undef CORV_TL_DECL_TransportLayerInterface
#define CORV_TL_DECL_TransportLayerInterface(field, T) T &field;
#include <Corvantis/GeneratedFeatures.h>
#undef CORV_TL_DECL_TransportLayerSystem
#undef CORV_TL_DECL_TransportLayerInterface
#undef CORV_TL_DECL_TransportLayerDevice
#undef CORV_TL_DECL_TransportLayerStream
    };
} // namespace Corvantis

#endif
