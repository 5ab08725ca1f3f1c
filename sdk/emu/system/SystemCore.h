// The process's one system: its interfaces and the cameras discovered behind them.
#pragma once

#include <Corvantis/Corvantis.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../camera/CameraCore.h"
#include "TLModule.h"

namespace Corvantis
{
    namespace Emu
    {
        class InterfaceImpl;

        // Firmware version of a camera (changed by the firmware updater).
        std::string FirmwareVersion(const std::string &serial);

        // One answer set of an action command over some cameras.
        void SendAction(const std::vector<std::shared_ptr<CameraCore>> &cameras, unsigned deviceKey,
                        unsigned groupKey, unsigned groupMask, bool requestAck, unsigned int *pResultSize,
                        ActionCommandResult results[]);

        class SystemCore
        {
          public:
            static SystemCore &Get();

            SystemPtr Instance();
            void Release();
            // Throws unless the system is in use (between GetInstance and ReleaseInstance).
            void CheckLive() const;
            bool InUse();
            // Whether a camera of this serial number is initialised (firmware updates wait).
            bool IsCameraInitialized(const std::string &serial);

            // Interfaces present now; withRemoved adds the unplugged ones (the emulator plugs them back).
            InterfaceList Interfaces(bool withRemoved = false);
            CameraList Cameras();
            std::vector<std::shared_ptr<CameraCore>> Cores();
            void Action(unsigned deviceKey, unsigned groupKey, unsigned groupMask, bool requestAck,
                        unsigned int *pResultSize, ActionCommandResult results[]);

            TLModule &TL() { return *m_tl; }
            std::mutex &Mutex() { return m_mutex; }

            std::vector<EventHandler *> handlers;
            std::vector<LoggingEventHandler *> loggingHandlers;
            CorvantisLogLevel logLevel = CORVANTIS_LOG_LEVEL_ERROR;

          private:
            SystemCore();
            void Discover();

            std::unique_ptr<TLModule> m_tl;
            System *m_system;
            mutable std::mutex m_mutex;
            bool m_live = false;
            std::vector<InterfacePtr> m_interfaces;
            std::vector<InterfaceImpl *> m_impls;
            // every interface and camera ever discovered, by identity (reused when found again)
            std::map<std::string, InterfacePtr> m_interfaceRegistry;
            std::map<std::string, std::pair<CameraPtr, std::shared_ptr<CameraCore>>> m_cameraRegistry;
        };

        // Base-from-member: the interface's transport-layer module exists before IInterface.
        struct InterfaceTL
        {
            std::unique_ptr<TLModule> tl;
        };

        class InterfaceImpl : public InterfaceTL, public IInterface
        {
          public:
            InterfaceImpl(std::unique_ptr<TLModule> module, bool usb);
            ~InterfaceImpl() override;

            CameraList GetCameras(bool updateCameras = true) const override;
            bool UpdateCameras() override;
            GenApi::INodeMap &GetTLNodeMap() const override;
            void RegisterEventHandler(EventHandler &evtHandlerToRegister) override;
            void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) override;
            bool IsCameraInUse() const override;
            void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, bool requestAck = false,
                                   unsigned int *pResultSize = nullptr, ActionCommandResult results[] = nullptr) override;
            bool IsValid() const override;

            void Attach(const CameraPtr &camera, const std::shared_ptr<CameraCore> &core);
            void Invalidate();
            void Revalidate();
            // Unplugged as a whole (emulator): left out of the system's interface list.
            void SetRemoved(bool removed) { m_removed = removed; }
            bool Removed() const { return m_removed; }
            const std::vector<CameraPtr> &CameraHandles() const { return m_cameras; }
            const std::vector<std::shared_ptr<CameraCore>> &Cores() const { return m_cores; }
            bool usb;

          private:
            void CheckValid() const;
            mutable std::mutex m_mutex;
            bool m_valid = true;
            std::atomic<bool> m_removed{false};
            std::vector<CameraPtr> m_cameras;
            std::vector<std::shared_ptr<CameraCore>> m_cores;
            std::vector<EventHandler *> m_handlers;
        };
    } // namespace Emu
} // namespace Corvantis
