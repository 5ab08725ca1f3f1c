/*
 * Declares the concrete system behind ISystem. Its constructor is private and SystemCore is a
 * friend, so outside code cannot build a System and obtains it as a SystemPtr from the static
 * GetInstance. Each object keeps a pointer to its Emu::SystemCore in m_pCore.
 */
#ifndef CORVANTIS_SYSTEM_H
#define CORVANTIS_SYSTEM_H

#include "Interface/ISystem.h"

namespace Corvantis
{
    namespace Emu
    {
        // Only declared here, so this header needs no definition of the core.
        class SystemCore;
    }

    // The process-wide entry point of the SDK. GetInstance always returns a handle to the
    // same object; after ReleaseInstance its operations fail until GetInstance is called again.
    class CORV_API System : public ISystem
    {
      public:
        static SystemPtr GetInstance();

        ~System() override;

        void ReleaseInstance() override;
        InterfaceList GetInterfaces(bool updateInterface = true) override;
        void UpdateInterfaceList() override;
        CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) override;
        bool UpdateCameras(bool updateInterfaces = true) override;
        void RegisterEventHandler(EventHandler &evtHandlerToRegister, bool updateInterface = false) override;
        void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) override;
        void RegisterLoggingEventHandler(LoggingEventHandler &handler) override;
        void UnregisterAllLoggingEventHandlers() override;
        void UnregisterLoggingEventHandler(LoggingEventHandler &handler) override;
        void SetLoggingEventPriorityLevel(CorvantisLogLevel level) override;
        CorvantisLogLevel GetLoggingEventPriorityLevel() override;
        bool IsInUse() override;
        // The default arguments repeat ISystem's. Defaults follow the static type of the call, so
        // matching values give the same call through System or through ISystem.
        void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                               unsigned long long actionTime = 0, bool requestAck = false,
                               unsigned int *pResultSize = nullptr, ActionCommandResult results[] = nullptr) override;
        LibraryVersion GetLibraryVersion() override;
        GenApi::INodeMap &GetTLNodeMap() const override;

      private:
        // Explicit, so a SystemCore pointer never converts to a System by accident.
        explicit System(Emu::SystemCore *core);
        friend class Emu::SystemCore;
        Emu::SystemCore *m_pCore;
    };
} // namespace Corvantis

#endif
