// CameraBase and Camera over an emulated camera core.
#include <Corvantis/Corvantis.h>

#include <algorithm>
#include <cstring>

#include "../events/CameraEvents.h"
#include "../logging/Log.h"
#include "../system/NodeRefs.h"
#include "CameraCore.h"
#include "Stream.h"

namespace Corvantis
{
    using Emu::CameraCore;

    // Creates the shared core first and hands it back through core, so the caller keeps its own
    // reference next to the one the Camera holds. The core lives until both references are
    // released.
    CameraPtr CameraCore::Create(const CameraConfig &config, const Attachment &at, std::shared_ptr<CameraCore> &core)
    {
        core = std::make_shared<CameraCore>(config, at);
        return CameraPtr(new Camera(core));
    }

    void Emu::AppendImage(ImageList &list, const ImagePtr &image) { list.Add(image); }

    // ------------------------------------------------------------------ CameraBase
    CameraBase::CameraBase(std::shared_ptr<Emu::CameraCore> core)
        : ICameraBase(&core->TLDevice().Map(), &core->TLStream(0).Map()), m_pCore(std::move(core))
    {
    }

    // Stops any acquisition that is still running and swallows every exception, because an
    // exception leaving a destructor would end the program.
    CameraBase::~CameraBase()
    {
        try
        {
            if (m_pCore->IsStreaming())
                m_pCore->EndAcquisition();
        }
        catch (...)
        {
        }
    }

    // Log messages are written with no camera lock held: a logging handler may call the camera.
    void CameraBase::Init()
    {
        // Records the state before Init because CameraCore::Init returns early when the camera is
        // already open. The "opened" message is therefore logged only for the call that actually
        // opens it.
        const bool was = m_pCore->IsInitialized();
        try
        {
            m_pCore->Init();
        }
        catch (const Exception &e)
        {
            // Logs the failure, then rethrows the original exception unchanged, so callers see the
            // core's own error code.
            Emu::LogError("Corvantis.Camera", "Init of " + m_pCore->DeviceID() + " failed: " + e.GetErrorMessage());
            throw;
        }
        if (!was)
            Emu::LogInfo("Corvantis.Camera", "Camera " + m_pCore->DeviceID() + " opened (Init)");
    }

    void CameraBase::DeInit()
    {
        // "closed" is logged only if the camera was open. DeInit throws while event handlers are
        // still registered; that error is logged and passed on here.
        const bool was = m_pCore->IsInitialized();
        try
        {
            m_pCore->DeInit();
        }
        catch (const Exception &e)
        {
            Emu::LogError("Corvantis.Camera", "DeInit of " + m_pCore->DeviceID() + " failed: " + e.GetErrorMessage());
            throw;
        }
        if (was)
            Emu::LogInfo("Corvantis.Camera", "Camera " + m_pCore->DeviceID() + " closed (DeInit)");
    }
    bool CameraBase::IsInitialized() const { return m_pCore->IsInitialized(); }
    bool CameraBase::IsValid() const { return true; }

    // The device node map exists only after Init has loaded it, so this getter checks first. The
    // TL device and stream maps below are built in the core's constructor and need no Init.
    GenApi::INodeMap &CameraBase::GetNodeMap() const
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        return m_pCore->Fw().Map();
    }

    GenApi::INodeMap &CameraBase::GetTLDeviceNodeMap() const { return m_pCore->TLDevice().Map(); }
    GenApi::INodeMap &CameraBase::GetTLStreamNodeMap(uint64_t streamIndex) const
    {
        return m_pCore->TLStream(streamIndex).Map();
    }

    // Reports RW while the camera is open and NA otherwise.
    GenApi::EAccessMode CameraBase::GetAccessMode() const { return m_pCore->IsInitialized() ? GenApi::RW : GenApi::NA; }

    void CameraBase::ReadPort(uint64_t iAddress, void *pBuffer, size_t iSize)
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        // Fw().Read and Fw().Write take signed 64-bit address and size, so values above INT64_MAX
        // are refused here rather than turning negative in the casts.
        if (iAddress > static_cast<uint64_t>(INT64_MAX) || iSize > static_cast<size_t>(INT64_MAX))
            CORV_THROW(CORVANTIS_ERR_INVALID_ADDRESS, "Register address out of the device's range");
        m_pCore->Fw().Read(pBuffer, static_cast<int64_t>(iAddress), static_cast<int64_t>(iSize));
    }

    void CameraBase::WritePort(uint64_t iAddress, const void *pBuffer, size_t iSize)
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        if (iAddress > static_cast<uint64_t>(INT64_MAX) || iSize > static_cast<size_t>(INT64_MAX))
            CORV_THROW(CORVANTIS_ERR_INVALID_ADDRESS, "Register address out of the device's range");
        m_pCore->Fw().Write(pBuffer, static_cast<int64_t>(iAddress), static_cast<int64_t>(iSize));
    }

    void CameraBase::BeginAcquisition()
    {
        try
        {
            m_pCore->BeginAcquisition();
        }
        catch (const Exception &e)
        {
            Emu::LogError("Corvantis.Camera",
                          "BeginAcquisition of " + m_pCore->DeviceID() + " failed: " + e.GetErrorMessage());
            throw;
        }
        Emu::LogInfo("Corvantis.Camera", "Camera " + m_pCore->DeviceID() + ": acquisition started");
    }
    // Unlike the other acquisition calls, this one adds no logging; the core logs the stop itself.
    // It throws when the camera is not acquiring.
    void CameraBase::EndAcquisition() { m_pCore->EndAcquisition(); }

    BufferOwnership CameraBase::GetBufferOwnership() const { return m_pCore->ownership; }

    void CameraBase::SetBufferOwnership(const BufferOwnership mode)
    {
        // Accepts only the two known modes, and only when not streaming, because BeginAcquisition
        // reads ownership once when it starts the streams.
        if (mode != CORVANTIS_BUFFER_OWNERSHIP_SYSTEM && mode != CORVANTIS_BUFFER_OWNERSHIP_USER)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, ("Unknown buffer ownership " + std::to_string(mode)).c_str());
        if (m_pCore->IsStreaming())
            CORV_THROW(CORVANTIS_ERR_BUSY, "Buffer ownership cannot change while the camera is acquiring");
        m_pCore->ownership = mode;
    }

    uint64_t CameraBase::GetUserBufferCount() const { return m_pCore->userBuffers.size(); }
    uint64_t CameraBase::GetUserBufferSize() const { return m_pCore->userBufferSize; }
    // The total is the buffer count times the one common buffer size. With the single-block form,
    // bytes left over after the last whole payload are not counted.
    uint64_t CameraBase::GetUserBufferTotalSize() const { return m_pCore->userBuffers.size() * m_pCore->userBufferSize; }

    // A null block together with a zero size clears the user buffers. Passing only one of the two
    // is an error.
    void CameraBase::SetUserBuffers(void *const pMemBuffers, uint64_t totalSize)
    {
        if (m_pCore->IsStreaming())
            CORV_THROW(CORVANTIS_ERR_BUSY, "User buffers cannot change while the camera is acquiring");
        if (!pMemBuffers || totalSize == 0)
        {
            if (pMemBuffers || totalSize)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "User buffers need both memory and a size");
            m_pCore->userBuffers.clear();
            m_pCore->userBufferSize = 0;
            return;
        }
        // one block: as many buffers of the current payload size as fit
        uint64_t payload = static_cast<uint64_t>(m_pCore->Fw().GetInt(Emu::DevReg::PayloadSize));
        // The payload is the firmware's PayloadSize register, which UpdateDerived keeps in line
        // with width, height and pixel format, so changing those after this call leaves stale
        // buffer sizes. For example, a payload of 1000 with 3500 bytes gives buffers at offsets 0,
        // 1000 and 2000, and 500 bytes stay unused.
        if (payload == 0 || totalSize < payload)
            CORV_THROW(CORVANTIS_ERR_BUFFER_TOO_SMALL,
                       ("The memory block (" + std::to_string(totalSize) + " bytes) is smaller than one payload (" +
                        std::to_string(payload) + " bytes)")
                           .c_str());
        std::vector<void *> buffers;
        // Stops at 1000 buffers, the same limit the array form enforces.
        for (uint64_t off = 0; off + payload <= totalSize && buffers.size() < 1000; off += payload)
            buffers.push_back(static_cast<uint8_t *>(pMemBuffers) + off);
        m_pCore->userBuffers = buffers;
        m_pCore->userBufferSize = payload;
    }

    // Treats each pointer as one buffer of bufferSize bytes. The size is not compared with the
    // payload here.
    void CameraBase::SetUserBuffers(void **const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize)
    {
        if (m_pCore->IsStreaming())
            CORV_THROW(CORVANTIS_ERR_BUSY, "User buffers cannot change while the camera is acquiring");
        if (!ppMemBuffers || bufferCount == 0 || bufferSize == 0)
        {
            if (ppMemBuffers || bufferCount || bufferSize)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "User buffers need an array, a count and a size");
            m_pCore->userBuffers.clear();
            m_pCore->userBufferSize = 0;
            return;
        }
        if (bufferCount > 1000)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "At most 1000 user buffers");
        // Copies only the pointers, so the caller's array itself is not kept. A null entry rejects
        // the whole call before any state changes.
        std::vector<void *> buffers(ppMemBuffers, ppMemBuffers + bufferCount);
        if (std::find(buffers.begin(), buffers.end(), nullptr) != buffers.end())
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "A user buffer pointer is null");
        m_pCore->userBuffers = buffers;
        m_pCore->userBufferSize = bufferSize;
    }

    // Throws for a stream index the camera lacks, through StreamAt. The wait is bounded by
    // grabTimeout inside the stream.
    ImagePtr CameraBase::GetNextImage(uint64_t grabTimeout, uint64_t streamIndex)
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        // Refused while an image event handler holds this stream, because that stream's images go
        // to the handler.
        if (Emu::Events::StreamTaken(*m_pCore, streamIndex))
            CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                       "The stream's images go to the registered image event handler: unregister it to use GetNextImage");
        return m_pCore->StreamAt(streamIndex).Next(grabTimeout);
    }

    ImageList CameraBase::GetNextImageSync(uint64_t grabTimeout)
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        // Checks every stream before any image is taken, so a refusal takes no image from any
        // stream.
        for (unsigned i = 0; i < m_pCore->StreamCount(); ++i)
            if (Emu::Events::StreamTaken(*m_pCore, i))
                CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                           "The camera's images go to registered image event handlers: unregister them to use "
                           "GetNextImageSync");
        ImageList list;
        // Reads streams in index order and gives each call to Next the full grabTimeout. Image i
        // of the list therefore comes from stream i.
        for (unsigned i = 0; i < m_pCore->StreamCount(); ++i)
            Emu::AppendImage(list, m_pCore->StreamAt(i).Next(grabTimeout));
        return list;
    }

    GenICam::gcstring CameraBase::GetDeviceID() const { return GenICam::gcstring(m_pCore->DeviceID().c_str()); }

    GenICam::gcstring CameraBase::GetUniqueID() const
    {
        // Joins the interface ID and the serial with "::", so the same serial on two interfaces
        // gives two different IDs.
        return GenICam::gcstring((m_pCore->At().interfaceID + "::" + m_pCore->Config().serial).c_str());
    }

    bool CameraBase::IsStreaming() const { return m_pCore->IsStreaming(); }

    // Returns the same XML that the core loads as the device node map at Init.
    GenICam::gcstring CameraBase::GetGuiXml() const
    {
        return GenICam::gcstring(Emu::CameraXml(*m_pCore->Config().model).c_str());
    }

    namespace
    {
        // Searches both lists, because image handlers are stored apart from the others together
        // with their stream index. Every caller shown holds the state mutex.
        bool Registered(CameraCore &core, EventHandler *h)
        {
            for (EventHandler *e : core.handlers)
                if (e == h)
                    return true;
            for (auto &e : core.imageHandlers)
                if (static_cast<EventHandler *>(e.first) == h)
                    return true;
            return false;
        }
    } // namespace

    namespace
    {
        // The camera's own record of the handler is taken back when the event machinery
        // refuses it.
        void Unrecord(CameraCore &core, EventHandler *h)
        {
            // Takes the state lock itself, so it must be called after the register scope's lock
            // has been released, as the catch blocks below do.
            std::lock_guard<std::mutex> lock(core.StateMutex());
            auto &hs = core.handlers;
            hs.erase(std::remove(hs.begin(), hs.end(), h), hs.end());
            auto &is = core.imageHandlers;
            is.erase(std::remove_if(is.begin(), is.end(),
                                    [h](const std::pair<ImageEventHandler *, uint64_t> &e) {
                                        return static_cast<EventHandler *>(e.first) == h;
                                    }),
                     is.end());
        }
    } // namespace

    void CameraBase::RegisterEventHandler(EventHandler &evtHandlerToRegister)
    {
        // Sends image handlers to the stream-indexed overload on stream 0.
        if (auto *image = dynamic_cast<ImageEventHandler *>(&evtHandlerToRegister))
            return RegisterEventHandler(*image, 0);
        // A handler can derive from several event types. Image is checked first, and device takes
        // precedence over image list below.
        auto *device = dynamic_cast<DeviceEventHandler *>(&evtHandlerToRegister);
        auto *list = dynamic_cast<ImageListEventHandler *>(&evtHandlerToRegister);
        {
            std::lock_guard<std::mutex> lock(m_pCore->StateMutex());
            if (!device && !list)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                           "A camera takes image, image list and device event handlers; register interface and "
                           "system handlers on the interface or the system");
            // Compares by the EventHandler address, so a handler registered earlier through any
            // overload counts as a duplicate.
            if (Registered(*m_pCore, &evtHandlerToRegister))
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
            // Records the handler under the lock before the event layer is told, so a concurrent
            // duplicate registration fails. If the event layer then throws, Unrecord removes the
            // record again.
            m_pCore->handlers.push_back(&evtHandlerToRegister);
        }
        try
        {
            // The unnamed form passes an empty event name to the event layer.
            if (device)
                Emu::Events::RegisterDevice(*m_pCore, *device, std::string());
            else
                Emu::Events::RegisterImageList(*m_pCore, *list);
        }
        catch (...)
        {
            Unrecord(*m_pCore, &evtHandlerToRegister);
            throw;
        }
    }

    void CameraBase::RegisterEventHandler(DeviceEventHandler &evtHandlerToRegister, const GenICam::gcstring &eventName)
    {
        // The named form needs a non-empty name.
        if (eventName.size() == 0)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The device event name is empty");
        // Both handler lists compare against this base-class pointer, so duplicates are found
        // whichever overload registered them.
        EventHandler *h = &static_cast<EventHandler &>(evtHandlerToRegister);
        {
            std::lock_guard<std::mutex> lock(m_pCore->StateMutex());
            if (Registered(*m_pCore, h))
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
            m_pCore->handlers.push_back(h);
        }
        try
        {
            Emu::Events::RegisterDevice(*m_pCore, evtHandlerToRegister, eventName.c_str());
        }
        catch (...)
        {
            Unrecord(*m_pCore, h);
            throw;
        }
    }

    void CameraBase::RegisterEventHandler(ImageEventHandler &evtHandlerToRegister, uint64_t streamIndex)
    {
        // Called only for its bounds check, so a missing stream throws before anything is
        // recorded.
        m_pCore->StreamAt(streamIndex); // throws for a stream the camera lacks
        EventHandler *h = &static_cast<EventHandler &>(evtHandlerToRegister);
        {
            std::lock_guard<std::mutex> lock(m_pCore->StateMutex());
            if (Registered(*m_pCore, h))
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
            // Stored in imageHandlers together with its stream index, apart from the device and
            // list handlers.
            m_pCore->imageHandlers.emplace_back(&evtHandlerToRegister, streamIndex);
        }
        try
        {
            Emu::Events::RegisterImage(*m_pCore, evtHandlerToRegister, streamIndex);
        }
        catch (...)
        {
            Unrecord(*m_pCore, h);
            throw;
        }
    }

    // Removes the handler from the camera's lists under the lock first. A handler found in neither
    // list throws before the event layer is touched. handlers is searched before imageHandlers.
    void CameraBase::UnregisterEventHandler(EventHandler &evtHandlerToUnregister)
    {
        {
            std::lock_guard<std::mutex> lock(m_pCore->StateMutex());
            auto &hs = m_pCore->handlers;
            auto it = std::find(hs.begin(), hs.end(), &evtHandlerToUnregister);
            if (it != hs.end())
                hs.erase(it);
            else
            {
                auto &is = m_pCore->imageHandlers;
                auto jt = std::find_if(is.begin(), is.end(), [&](const std::pair<ImageEventHandler *, uint64_t> &e) {
                    return static_cast<EventHandler *>(e.first) == &evtHandlerToUnregister;
                });
                if (jt == is.end())
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is not registered on this camera");
                is.erase(jt);
            }
        }
        // waits (without the camera's lock) for deliveries to it on other threads
        Emu::Events::Unregister(*m_pCore, evtHandlerToUnregister);
    }

    unsigned int CameraBase::GetNumImagesInUse() { return m_pCore->ImagesInUse(); }
    // Counts every stream as active while streaming and none otherwise, because BeginAcquisition
    // starts all streams or none.
    unsigned int CameraBase::GetActiveNumDataStreams() { return m_pCore->IsStreaming() ? m_pCore->StreamCount() : 0; }
    unsigned int CameraBase::GetNumDataStreams() { return m_pCore->StreamCount(); }

    unsigned int CameraBase::DiscoverMaxPacketSize()
    {
        if (!m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
        // Returns fixed emulated sizes by attachment type, the same values a discovery write on
        // the TL device stores.
        return m_pCore->At().usb ? 1024u : 9000u;
    }

    // The checks run in this order, so a USB camera fails as not available even when it is open.
    // On success nothing changes.
    void CameraBase::ForceIP()
    {
        if (m_pCore->At().usb)
            CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "ForceIP applies to GigE Vision cameras only");
        if (m_pCore->IsInitialized())
            CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE, "ForceIP needs a camera that is not initialized");
        // the emulated camera is always on its interface's subnet: nothing to correct
    }

    // ------------------------------------------------------------------ Camera
#define CORV_FEATURE_FLOAT(name) , name(m_pRefs->Make<GenApi::IFloat>(#name))
// Each CORV_FEATURE_* macro becomes one member initializer that binds the feature member of that
// name to a node reference made by m_pRefs. Including the generated header inside the initializer
// list below expands one such initializer per feature.
#define CORV_FEATURE_INTEGER(name) , name(m_pRefs->Make<GenApi::IInteger>(#name))
#define CORV_FEATURE_BOOLEAN(name) , name(m_pRefs->Make<GenApi::IBoolean>(#name))
#define CORV_FEATURE_COMMAND(name) , name(m_pRefs->Make<GenApi::ICommand>(#name))
#define CORV_FEATURE_STRING(name) , name(m_pRefs->Make<GenApi::IString>(#name))
#define CORV_FEATURE_REGISTER(name) , name(m_pRefs->Make<GenApi::IRegister>(#name))
#define CORV_FEATURE_ENUM(name) , name(m_pRefs->MakeEnum<name##Enums>(#name))
    // The feature initializers call m_pRefs, and the references they create stay unbound until
    // Init binds them to the device map.
    Camera::Camera(std::shared_ptr<Emu::CameraCore> core)
        : CameraBase(std::move(core)), m_pRefs(new Emu::NodeRefs)
#include <Corvantis/GeneratedFeatures.h>
    {
    }

    // m_pRefs is a raw pointer owned by this Camera and freed only here.
    Camera::~Camera() { delete m_pRefs; }

    void Camera::Init()
    {
        CameraBase::Init();
        // Binds after the base Init, because the firmware node map exists only once the core has
        // loaded it. If Init throws, nothing is bound.
        m_pRefs->Bind(&m_pCore->Fw().Map());
    }

    void Camera::DeInit()
    {
        CameraBase::DeInit();
        // Unbinds only after the base DeInit succeeds. A DeInit refused because handlers are still
        // registered leaves the references bound.
        m_pRefs->Unbind();
    }
} // namespace Corvantis
