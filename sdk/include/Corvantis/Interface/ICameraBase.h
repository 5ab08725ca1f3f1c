#ifndef CORVANTIS_INTERFACE_ICAMERABASE_H
#define CORVANTIS_INTERFACE_ICAMERABASE_H

#include <cstdint>

#include "../CorvantisDefs.h"
#include "../CameraPtr.h"
#include "../ImagePtr.h"
#include "../TransportLayerDevice.h"
#include "../TransportLayerStream.h"

namespace Corvantis
{
    class ImageList;
    class EventHandler;
    class DeviceEventHandler;
    class ImageEventHandler;

#ifndef CORVANTIS_EVENT_TIMEOUT_INFINITE_DEFINED
#define CORVANTIS_EVENT_TIMEOUT_INFINITE_DEFINED
    // Waits without limit.
    const uint64_t EVENT_TIMEOUT_INFINITE = 0xFFFFFFFFFFFFFFFFULL;
#endif

    // A camera: initialisation, node maps, acquisition.
    // States: not initialised -> Init -> initialised (node maps valid) -> BeginAcquisition
    // -> streaming -> EndAcquisition -> initialised -> DeInit -> not initialised.
    class CORV_API ICameraBase
    {
      public:
        virtual ~ICameraBase() = default;

        virtual void Init() = 0;
        // Refused while streaming or while event handlers are registered.
        virtual void DeInit() = 0;
        virtual bool IsInitialized() const = 0;
        virtual bool IsValid() const = 0;
        // The camera's node map; CORVANTIS_ERR_NOT_INITIALIZED before Init and after DeInit.
        virtual GenApi::INodeMap &GetNodeMap() const = 0;
        virtual GenApi::INodeMap &GetTLDeviceNodeMap() const = 0;
        virtual GenApi::INodeMap &GetTLStreamNodeMap(uint64_t streamIndex = 0) const = 0;
        virtual GenApi::EAccessMode GetAccessMode() const = 0;
        // Raw register access (the addresses of the camera's description).
        virtual void ReadPort(uint64_t iAddress, void *pBuffer, size_t iSize) = 0;
        virtual void WritePort(uint64_t iAddress, const void *pBuffer, size_t iSize) = 0;
        virtual void BeginAcquisition() = 0;
        virtual void EndAcquisition() = 0;
        virtual BufferOwnership GetBufferOwnership() const = 0;
        virtual void SetBufferOwnership(const BufferOwnership mode) = 0;
        virtual uint64_t GetUserBufferCount() const = 0;
        virtual uint64_t GetUserBufferSize() const = 0;
        virtual uint64_t GetUserBufferTotalSize() const = 0;
        // User buffers for the next acquisition with CORVANTIS_BUFFER_OWNERSHIP_USER: one block
        // cut into buffers of the payload size, or an array of bufferCount buffers. The memory
        // stays the caller's and must outlive the acquisition. (nullptr, 0) forgets them.
        virtual void SetUserBuffers(void *const pMemBuffers, uint64_t totalSize) = 0;
        virtual void SetUserBuffers(void **const ppMemBuffers, const uint64_t bufferCount,
                                    const uint64_t bufferSize) = 0;
        // Waits up to grabTimeout ms for the next image of the stream (CORVANTIS_ERR_TIMEOUT).
        // The image counts as in use until it is released.
        virtual ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamIndex = 0) = 0;
        // One image of every active stream, with the same frame ID where the streams agree.
        virtual ImageList GetNextImageSync(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE) = 0;
        virtual GenICam::gcstring GetDeviceID() const = 0;
        virtual GenICam::gcstring GetUniqueID() const = 0;
        virtual bool IsStreaming() const = 0;
        virtual GenICam::gcstring GetGuiXml() const = 0;
        virtual void RegisterEventHandler(EventHandler &evtHandlerToRegister) = 0;
        virtual void RegisterEventHandler(DeviceEventHandler &evtHandlerToRegister,
                                          const GenICam::gcstring &eventName) = 0;
        virtual void RegisterEventHandler(ImageEventHandler &evtHandlerToRegister, uint64_t streamIndex) = 0;
        virtual void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) = 0;
        virtual unsigned int GetNumImagesInUse() = 0;
        virtual unsigned int GetActiveNumDataStreams() = 0;
        virtual unsigned int GetNumDataStreams() = 0;
        virtual unsigned int DiscoverMaxPacketSize() = 0;
        virtual void ForceIP() = 0;

        TransportLayerDevice TLDevice;
        TransportLayerStream TLStream;

      protected:
        ICameraBase(GenApi::INodeMap *tlDevice, GenApi::INodeMap *tlStream) : TLDevice(tlDevice), TLStream(tlStream) {}
        ICameraBase(const ICameraBase &) = delete;
        ICameraBase &operator=(const ICameraBase &) = delete;
    };
} // namespace Corvantis

#endif
