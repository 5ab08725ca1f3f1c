// Event delivery of a camera: image events (one pump thread per stream with image handlers,
// the stream's consumer in place of GetNextImage), image list events, and device events
// (one event thread per camera). The camera calls these hooks; none of them may be called
// with a camera lock held, since they wait for deliveries that may call the camera.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <string>

namespace Corvantis
{
    namespace Emu
    {
        class CameraCore;

        namespace Events
        {
            // Registrations (after the camera's own checks); throw CORVANTIS_ERR_INVALID_PARAMETER
            // for a handler registered already, CORVANTIS_ERR_RESOURCE_IN_USE for image and image
            // list handlers that would compete for the same stream.
            void RegisterImage(CameraCore &core, ImageEventHandler &h, uint64_t stream);
            void RegisterImageList(CameraCore &core, ImageListEventHandler &h);
            void RegisterDevice(CameraCore &core, DeviceEventHandler &h, const std::string &eventName);
            // false when the handler is not registered with the camera; waits for its deliveries
            bool Unregister(CameraCore &core, EventHandler &h);
            bool HasHandlers(CameraCore &core);
            // Whether the stream's images go to event handlers (GetNextImage is refused then).
            bool StreamTaken(CameraCore &core, uint64_t stream);

            void AcquisitionStarted(CameraCore &core);
            // After the streams stopped: ends the pumps and waits for device events queued.
            void AcquisitionStopped(CameraCore &core);
            // The camera goes away (system released, camera destroyed or unplugged): every
            // registration ends, threads stop.
            void ForgetCamera(CameraCore &core);

            // From a stream thread: a frame was queued (or lost: no free buffer).
            void FrameDone(CameraCore &core, unsigned stream, uint64_t frameID, uint64_t timestampNs, bool incomplete);
            void FrameLost(CameraCore &core, unsigned stream, uint64_t frameID, uint64_t timestampNs);

            // Device event identifiers (the EventXxx registers hold them).
            constexpr uint64_t kEventIdError = 0x9000;
            constexpr uint64_t kEventIdExposureEnd = 0x9001;
            constexpr uint64_t kEventIdSerialPortReceive = 0x9002;
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis
