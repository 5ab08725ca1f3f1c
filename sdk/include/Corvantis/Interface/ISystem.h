#ifndef CORVANTIS_INTERFACE_ISYSTEM_H
#define CORVANTIS_INTERFACE_ISYSTEM_H

#include "../CorvantisDefs.h"
#include "../SystemPtr.h"
#include "../TransportLayerSystem.h"

namespace Corvantis
{
    class CameraList;
    class InterfaceList;
    class EventHandler;
    class LoggingEventHandler;

    // The process-wide entry point of the SDK: its interfaces, their cameras, action commands
    // and the handlers of interface events and log messages.
    class CORV_API ISystem
    {
      public:
        virtual ~ISystem() = default;

        // Ends the use of the system. Refused (CORVANTIS_ERR_RESOURCE_IN_USE) while camera
        // handles or images of its cameras are still in use.
        virtual void ReleaseInstance() = 0;
        virtual InterfaceList GetInterfaces(bool updateInterface = true) = 0;
        virtual void UpdateInterfaceList() = 0;
        virtual CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) = 0;
        // Returns true when the set of cameras changed.
        virtual bool UpdateCameras(bool updateInterfaces = true) = 0;
        virtual void RegisterEventHandler(EventHandler &evtHandlerToRegister, bool updateInterface = false) = 0;
        virtual void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) = 0;
        virtual void RegisterLoggingEventHandler(LoggingEventHandler &handler) = 0;
        virtual void UnregisterAllLoggingEventHandlers() = 0;
        virtual void UnregisterLoggingEventHandler(LoggingEventHandler &handler) = 0;
        virtual void SetLoggingEventPriorityLevel(CorvantisLogLevel level) = 0;
        virtual CorvantisLogLevel GetLoggingEventPriorityLevel() = 0;
        // True while any camera handle besides the system's own is held.
        virtual bool IsInUse() = 0;
        // Sends an action command to every camera of every interface. When requestAck is set
        // and results and pResultSize are given, up to *pResultSize answers are written and
        // *pResultSize is set to their number.
        virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                       unsigned long long actionTime = 0, bool requestAck = false,
                                       unsigned int *pResultSize = nullptr,
                                       ActionCommandResult results[] = nullptr) = 0;
        virtual LibraryVersion GetLibraryVersion() = 0;
        virtual GenApi::INodeMap &GetTLNodeMap() const = 0;

        TransportLayerSystem TLSystem;

      protected:
        explicit ISystem(GenApi::INodeMap *tlSystem) : TLSystem(tlSystem) {}
        ISystem(const ISystem &) = delete;
        ISystem &operator=(const ISystem &) = delete;
    };
} // namespace Corvantis

#endif
