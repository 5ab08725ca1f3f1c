#ifndef CORVANTIS_INTERFACE_IINTERFACE_H
#define CORVANTIS_INTERFACE_IINTERFACE_H

#include "../CorvantisDefs.h"
#include "../InterfacePtr.h"
#include "../TransportLayerInterface.h"

namespace Corvantis
{
    class CameraList;
    class EventHandler;

    // A transport-layer interface (a network adapter, a USB host controller) and its cameras.
    class CORV_API IInterface
    {
      public:
        virtual ~IInterface() = default;

        virtual CameraList GetCameras(bool updateCameras = true) const = 0;
        // Returns true when the set of cameras changed.
        virtual bool UpdateCameras() = 0;
        virtual GenApi::INodeMap &GetTLNodeMap() const = 0;
        virtual void RegisterEventHandler(EventHandler &evtHandlerToRegister) = 0;
        virtual void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) = 0;
        // True while a camera of this interface is initialised.
        virtual bool IsCameraInUse() const = 0;
        virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                       unsigned long long actionTime = 0, bool requestAck = false,
                                       unsigned int *pResultSize = nullptr,
                                       ActionCommandResult results[] = nullptr) = 0;
        // False once the system that listed the interface was released.
        virtual bool IsValid() const = 0;

        TransportLayerInterface TLInterface;

      protected:
        explicit IInterface(GenApi::INodeMap *tlInterface) : TLInterface(tlInterface) {}
        IInterface(const IInterface &) = delete;
        IInterface &operator=(const IInterface &) = delete;
    };
} // namespace Corvantis

#endif
