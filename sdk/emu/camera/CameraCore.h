// An emulated camera: its firmware (register file and device logic behind the camera's
// node map), its transport-layer device and stream modules, and one Stream per data stream.
#pragma once

#include <Corvantis/Corvantis.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../system/Config.h"
#include "../system/TLModule.h"
#include "Pattern.h"

namespace Corvantis
{
    namespace Emu
    {
        class CameraCore;
        class Stream;

        // Where a camera sits: its interface and its own addresses (GigE Vision only).
        struct Attachment
        {
            bool usb = false;
            std::string interfaceID;
            unsigned position = 0; // index among the system's cameras
            uint32_t ip = 0, mask = 0, gateway = 0;
            uint64_t mac = 0;
        };

        class Firmware : public RegisterDevice
        {
          public:
            Firmware(CameraCore &core, const CameraConfig &config, const Attachment &at);

            // Power-on state: defaults, then the model's and the configuration's values.
            void PowerOn();
            void SetOpen(bool open) { m_open = open; }
            bool IsOpen() const { return m_open; }
            // Device clock in ns since power-on or TimestampReset.
            uint64_t ClockNs() const;
            // Everything a stream needs for its next frame.
            FrameSettings Snapshot(unsigned stream);
            // Limits and flags that follow the registers just written.
            void UpdateDerived();
            // Trigger mode and source of a trigger selector entry.
            bool TriggerOn(int selector, int source) const;
            bool TriggerEnabled(int selector) const;

          protected:
            GenApi::EAccessMode PortAccess() const override { return m_open ? GenApi::RW : GenApi::NA; }
            void BeforeRead(const RegInfo &r) override;
            void Validate(const RegInfo &r, const uint8_t *bytes) override;
            void AfterWrite(const RegInfo &r, Actions &actions) override;

          private:
            void Command(uint64_t address, Actions &actions);
            CameraCore &m_core;
            CameraConfig m_config;
            Attachment m_at;
            std::atomic<bool> m_open{false};
            std::chrono::steady_clock::time_point m_powerOn, m_clockZero;
            std::vector<std::vector<uint8_t>> m_userSets; // UserSet1, UserSet0 contents
        };

        class CameraCore : public std::enable_shared_from_this<CameraCore>
        {
          public:
            CameraCore(const CameraConfig &config, const Attachment &at);
            ~CameraCore();

            // The camera object over a new core (the system keeps one handle to it).
            static CameraPtr Create(const CameraConfig &config, const Attachment &at,
                                    std::shared_ptr<CameraCore> &core);

            // Found again by a new discovery: back to the power-on state (the camera is closed).
            void Rediscovered();
            void Init();
            void DeInit();
            bool IsInitialized() const { return m_initialized; }
            // Emulated removal (events/Plug.cpp): acquisition ends, the camera closes and
            // Init fails until it is plugged in again; lists of cameras leave it out.
            void Unplug();
            void Plug() { m_unplugged = false; }
            bool Unplugged() const { return m_unplugged; }
            void BeginAcquisition();
            void EndAcquisition();
            bool IsStreaming() const { return m_streaming; }

            // Device acquisition state (AcquisitionStart / AcquisitionStop commands, frame
            // counts of SingleFrame and MultiFrame).
            void DeviceStart();
            void DeviceStop();
            bool Acquiring() const { return m_acquiring; }
            // Counts AcquisitionStart commands: streams restart their frame counts.
            uint64_t Epoch() const { return m_epoch; }
            // A stream finished its frames of SingleFrame / MultiFrame.
            void StreamDone(unsigned stream, uint64_t epoch);
            // Triggers of every TriggerSelector entry set to this source (TriggerSource entry).
            void Trigger(int source);
            // One trigger of a TriggerSelector entry.
            void Fire(int selector);
            void WakeStreams();
            // Action command: true when this camera's keys match (it then fires Action0).
            bool Action(unsigned deviceKey, unsigned groupKey, unsigned groupMask);

            unsigned StreamCount() const { return static_cast<unsigned>(m_streams.size()); }
            Stream &StreamAt(uint64_t index) const;
            unsigned ImagesInUse();

            Firmware &Fw() { return *m_fw; }
            TLModule &TLDevice() { return *m_tlDevice; }
            TLModule &TLStream(uint64_t index);
            const CameraConfig &Config() const { return m_config; }
            const Attachment &At() const { return m_at; }
            std::string DeviceID() const;
            std::mutex &StateMutex() { return m_state; }

            // Handlers registered on the camera (delivery is the event machinery's).
            std::vector<EventHandler *> handlers;
            std::vector<std::pair<ImageEventHandler *, uint64_t>> imageHandlers;

            BufferOwnership ownership = CORVANTIS_BUFFER_OWNERSHIP_SYSTEM;
            std::vector<void *> userBuffers;
            uint64_t userBufferSize = 0;

          private:
            CameraConfig m_config;
            Attachment m_at;
            std::unique_ptr<Firmware> m_fw;
            std::unique_ptr<TLModule> m_tlDevice;
            std::vector<std::unique_ptr<TLModule>> m_tlStreams;
            std::vector<std::shared_ptr<Stream>> m_streams;
            std::atomic<bool> m_initialized{false};
            std::atomic<bool> m_unplugged{false};
            std::atomic<bool> m_streaming{false};
            std::atomic<bool> m_acquiring{false};
            std::atomic<uint64_t> m_epoch{0};
            std::vector<bool> m_streamDone;
            std::mutex m_doneMutex;
            std::mutex m_state; // Init/DeInit/Begin/End against each other
        };

        // Adds an image of GetNextImageSync to its list.
        void AppendImage(ImageList &list, const ImagePtr &image);
    } // namespace Emu
} // namespace Corvantis
