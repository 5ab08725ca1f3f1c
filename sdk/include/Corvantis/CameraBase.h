/*
 * Declares the camera base class that implements the ICameraBase operations every camera model
 * shares. Each object holds a shared pointer to an Emu::CameraCore. Because the constructor is
 * protected, only derived classes such as Camera can create one, and Camera's own constructor is
 * reachable only from CameraCore. Camera overrides Init and DeInit to bind and unbind its feature
 * members as well.
 */
#ifndef CORVANTIS_CAMERABASE_H
#define CORVANTIS_CAMERABASE_H

#include <memory>

#include "Interface/ICameraBase.h"

namespace Corvantis
{
    namespace Emu
    {
        // Forward declaration only; the core is used through the shared pointer below.
        class CameraCore;
    }

    // Camera operations common to every camera model.
    class CORV_API CameraBase : public ICameraBase
    {
      public:
        ~CameraBase() override;

        void Init() override;
        void DeInit() override;
        bool IsInitialized() const override;
        bool IsValid() const override;
        GenApi::INodeMap &GetNodeMap() const override;
        GenApi::INodeMap &GetTLDeviceNodeMap() const override;
        // Stream index defaults to 0, the first stream.
        GenApi::INodeMap &GetTLStreamNodeMap(uint64_t streamIndex = 0) const override;
        GenApi::EAccessMode GetAccessMode() const override;
        void ReadPort(uint64_t iAddress, void *pBuffer, size_t iSize) override;
        void WritePort(uint64_t iAddress, const void *pBuffer, size_t iSize) override;
        void BeginAcquisition() override;
        void EndAcquisition() override;
        BufferOwnership GetBufferOwnership() const override;
        void SetBufferOwnership(const BufferOwnership mode) override;
        uint64_t GetUserBufferCount() const override;
        uint64_t GetUserBufferSize() const override;
        uint64_t GetUserBufferTotalSize() const override;
        // Hands over one contiguous block of totalSize bytes.
        void SetUserBuffers(void *const pMemBuffers, uint64_t totalSize) override;
        // Hands over bufferCount separate buffers of bufferSize bytes each.
        void SetUserBuffers(void **const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize) override;
        // With no timeout given, EVENT_TIMEOUT_INFINITE is used; the stream index defaults to 0.
        ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamIndex = 0) override;
        ImageList GetNextImageSync(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE) override;
        GenICam::gcstring GetDeviceID() const override;
        GenICam::gcstring GetUniqueID() const override;
        bool IsStreaming() const override;
        GenICam::gcstring GetGuiXml() const override;
        void RegisterEventHandler(EventHandler &evtHandlerToRegister) override;
        void RegisterEventHandler(DeviceEventHandler &evtHandlerToRegister, const GenICam::gcstring &eventName) override;
        void RegisterEventHandler(ImageEventHandler &evtHandlerToRegister, uint64_t streamIndex) override;
        void UnregisterEventHandler(EventHandler &evtHandlerToUnregister) override;
        unsigned int GetNumImagesInUse() override;
        unsigned int GetActiveNumDataStreams() override;
        unsigned int GetNumDataStreams() override;
        unsigned int DiscoverMaxPacketSize() override;
        void ForceIP() override;

      protected:
        explicit CameraBase(std::shared_ptr<Emu::CameraCore> core);
        // Shared ownership: the core lives as long as any owner still holds it, which can be
        // longer than this camera object.
        std::shared_ptr<Emu::CameraCore> m_pCore;
    };
} // namespace Corvantis

#endif
