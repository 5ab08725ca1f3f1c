/*
 * Runs the emulated transport layer: one process-wide SystemCore behind the public System object,
 * with interfaces and cameras built by discovery from the camera configuration. Instance discovers
 * on first use after construction or a release and returns a non-owning handle to the single
 * System. Discover reuses registered interface and camera objects by key, refills their
 * transport-layer registers and selector banks, and attaches the cameras to each InterfaceImpl.
 * Release refuses while extra camera handles or images are held, then stops cameras outside the
 * lock and invalidates the interfaces. Action commands copy the camera list under a lock and
 * dispatch without it.
 */
#include "SystemCore.h"

#include <algorithm>
#include <cstring>

#include "../LibraryInfo.h"
#include "../events/CameraEvents.h"
#include "../events/SystemEvents.h"
#include "../logging/Log.h"
#include "HandlePeek.h"

namespace Corvantis
{
    namespace Emu
    {
        uint32_t Ipv4(unsigned a, unsigned b, unsigned c, unsigned d)
        {
            // Packs four octets, most significant first, each masked to 8 bits: Ipv4(169, 254, 10,
            // 1) gives 0xA9FE0A01.
            return (a & 255u) << 24 | (b & 255u) << 16 | (c & 255u) << 8 | (d & 255u);
        }

        namespace
        {
            // handles the SDK keeps itself on a camera in use: its registry's and its interface's
            constexpr long kOwnRefs = 2;

            // Deleter for SystemPtr: the System is owned by SystemCore, so a handle going away
            // must not delete it.
            void NoDispose(ISystem *) {}

            void BankString(TLModule &tl, uint64_t selector, int64_t entry, uint64_t target, const std::string &value)
            {
                // SetBanked copies the target register's full length from the pointer. The text is
                // therefore staged in a zeroed 256-byte buffer, cut to 255 characters, and string
                // targets are expected to be no longer than 256 bytes.
                char buf[256] = {};
                std::strncpy(buf, value.c_str(), sizeof(buf) - 1);
                tl.SetBanked(selector, entry, target, buf);
            }

            void BankInt(TLModule &tl, uint64_t selector, int64_t entry, uint64_t target, int64_t value)
            {
                // SetBanked copies the target's full length from &value, so integer targets are
                // expected to be 8 bytes long.
                tl.SetBanked(selector, entry, target, &value);
            }

            bool IsInterfaceHandler(EventHandler &h)
            {
                // Classified by the handler's dynamic type, so an object that implements several
                // handler interfaces can match both tests.
                return dynamic_cast<IInterfaceArrivalEventHandler *>(&h) ||
                       dynamic_cast<IInterfaceRemovalEventHandler *>(&h);
            }

            bool IsDeviceHandler(EventHandler &h)
            {
                return dynamic_cast<IDeviceArrivalEventHandler *>(&h) || dynamic_cast<IDeviceRemovalEventHandler *>(&h);
            }
        } // namespace

        void SendAction(const std::vector<std::shared_ptr<CameraCore>> &cameras, unsigned deviceKey, unsigned groupKey,
                        unsigned groupMask, bool requestAck, unsigned int *pResultSize, ActionCommandResult results[])
        {
            // Results are written only when an acknowledgement is asked for and both a buffer and
            // its capacity are given.
            const unsigned capacity = (requestAck && pResultSize && results) ? *pResultSize : 0;
            unsigned written = 0;
            for (const auto &c : cameras)
            {
                // Every camera is asked, and only those that accept the keys count. Past capacity
                // they still act but are not reported, so *pResultSize can be less than the number
                // that acted.
                if (!c->Action(deviceKey, groupKey, groupMask))
                    continue;
                if (written < capacity)
                {
                    // USB cameras have no IP, so they report position + 1; position 0 becomes 1.
                    // GigE cameras report their IPv4 address.
                    results[written].DeviceAddress = c->At().usb ? c->At().position + 1 : c->At().ip;
                    results[written].Status = CORVANTIS_ACTION_COMMAND_STATUS_OK;
                    ++written;
                }
            }
            if (requestAck && pResultSize)
                *pResultSize = written;
        }

        // ================================================================== interface
        InterfaceImpl::InterfaceImpl(std::unique_ptr<TLModule> module, bool isUsb)
            : InterfaceTL{std::move(module)}, IInterface(&tl->Map()), usb(isUsb)
        {
            // The hooks capture the module's raw pointer. This object owns the module, so both
            // live exactly as long as each other.
            TLModule *t = tl.get();
            // DeviceAccessStatus and DeviceCount are computed on each read from the attached
            // cameras. The status follows the camera picked by DeviceSelector and is left as
            // stored when the selector is past the list.
            tl->onRead = [this, t](const RegInfo &r) {
                if (r.address == TLInterfaceReg::DeviceAccessStatus)
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    size_t i = static_cast<size_t>(t->GetInt(TLInterfaceReg::DeviceSelector));
                    if (i < m_cores.size())
                        t->SetInt(r.address, m_cores[i]->IsInitialized() ? DeviceAccessStatus_OpenReadWrite
                                                                         : DeviceAccessStatus_ReadWrite);
                }
                else if (r.address == TLInterfaceReg::DeviceCount)
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    t->SetInt(r.address, static_cast<int64_t>(m_cores.size()));
                }
            };
            // A write to ActionCommand reads the three keys at that moment and queues the send.
            // The send runs after the register lock is released, because it calls into every
            // camera.
            tl->onWrite = [this, t](const RegInfo &r, Actions &actions) {
                if (r.address != TLInterfaceReg::ActionCommand)
                    return;
                unsigned dk = static_cast<unsigned>(t->GetInt(TLInterfaceReg::GevActionDeviceKey));
                unsigned gk = static_cast<unsigned>(t->GetInt(TLInterfaceReg::GevActionGroupKey));
                unsigned gm = static_cast<unsigned>(t->GetInt(TLInterfaceReg::GevActionGroupMask));
                actions.push_back([this, dk, gk, gm] { SendActionCommand(dk, gk, gm); });
            };
        }

        InterfaceImpl::~InterfaceImpl() = default;

        void InterfaceImpl::CheckValid() const
        {
            if (!m_valid)
                CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE,
                           "The interface belongs to a released system; get it again from System.GetInstance()");
        }

        // m_cameras and m_cores are parallel: index i in each is the same camera, which GetCameras
        // and SystemCore::Cameras rely on.
        void InterfaceImpl::Attach(const CameraPtr &camera, const std::shared_ptr<CameraCore> &core)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cameras.push_back(camera);
            m_cores.push_back(core);
        }

        // Called at the start of each discovery, so a reused interface starts valid and empty
        // before its cameras are attached again.
        void InterfaceImpl::Revalidate()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_valid = true;
            m_removed = false;
            m_cameras.clear();
            m_cores.clear();
        }

        void InterfaceImpl::Invalidate()
        {
            // The camera handles are moved into dead and let go only when the function returns,
            // after the lock is dropped. Handlers are cleared so nothing more is routed to this
            // interface.
            std::vector<CameraPtr> dead;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_valid = false;
                dead.swap(m_cameras);
                m_cores.clear();
                m_handlers.clear();
            }
            Events::ForgetInterface(this);
        }

        CameraList InterfaceImpl::GetCameras(bool) const
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CheckValid();
            CameraList list;
            // Unplugged cameras are left out. The flag argument is not looked at.
            for (size_t i = 0; i < m_cameras.size(); ++i)
                if (!m_cores[i]->Unplugged())
                    list.Add(m_cameras[i]);
            return list;
        }

        bool InterfaceImpl::UpdateCameras()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CheckValid();
            return false; // the emulated set of cameras is fixed while the system is in use
        }

        GenApi::INodeMap &InterfaceImpl::GetTLNodeMap() const { return tl->Map(); }

        void InterfaceImpl::RegisterEventHandler(EventHandler &evtHandlerToRegister)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CheckValid();
            // Takes only device arrival and removal handlers, each at most once; registering the
            // same object twice throws.
            if (!IsDeviceHandler(evtHandlerToRegister))
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "An interface takes device arrival and removal handlers");
            if (std::find(m_handlers.begin(), m_handlers.end(), &evtHandlerToRegister) != m_handlers.end())
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this interface");
            m_handlers.push_back(&evtHandlerToRegister);
            Events::RegisterInterface(this, evtHandlerToRegister);
        }

        void InterfaceImpl::UnregisterEventHandler(EventHandler &evtHandlerToUnregister)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto it = std::find(m_handlers.begin(), m_handlers.end(), &evtHandlerToUnregister);
                if (it == m_handlers.end())
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is not registered on this interface");
                m_handlers.erase(it);
            }
            // waits (without the interface's lock) for deliveries to it on other threads
            Events::UnregisterInterface(this, evtHandlerToUnregister);
        }

        // Looks at initialization, not at handle counts as SystemCore::InUse does.
        bool InterfaceImpl::IsCameraInUse() const
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &c : m_cores)
                if (c->IsInitialized())
                    return true;
            return false;
        }

        void InterfaceImpl::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                              unsigned long long, bool requestAck, unsigned int *pResultSize,
                                              ActionCommandResult results[])
        {
            // The cores are copied under the lock and the command is sent without it, so cameras
            // are never called with the interface lock held.
            std::vector<std::shared_ptr<CameraCore>> cores;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                CheckValid();
                cores = m_cores;
            }
            SendAction(cores, deviceKey, groupKey, groupMask, requestAck, pResultSize, results);
        }

        bool InterfaceImpl::IsValid() const
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_valid;
        }

        // ================================================================== system
        SystemCore &SystemCore::Get()
        {
            // never destroyed: handles may outlive static destruction at process exit
            static SystemCore *core = new SystemCore();
            return *core;
        }

        SystemCore::SystemCore()
        {
            // The system module's identity and enumeration registers are filled with SetString and
            // SetInt, which bypass Validate and the hooks. The System object is created last, once
            // the module whose map it uses exists.
            m_tl.reset(new TLModule(TLSystemReg::kTable, TLSystemReg::kCount, TLSystemRegBanks::kBanks,
                                    sizeof(TLSystemRegBanks::kBanks) / sizeof(TLSystemRegBanks::kBanks[0]), "tl_system",
                                    "System"));
            TLModule &t = *m_tl;
            t.SetString(TLSystemReg::TLID, "CorvantisEmuTL");
            t.SetString(TLSystemReg::TLVendorName, "Corvantis");
            t.SetString(TLSystemReg::TLModelName, "Corvantis Emulated Transport Layer");
            t.SetString(TLSystemReg::TLVersion, "4.2.0.46");
            t.SetString(TLSystemReg::TLFileName, "libCorvantis.so.4");
            t.SetString(TLSystemReg::TLDisplayName, "Corvantis Emulated Transport Layer");
            t.SetString(TLSystemReg::TLPath, "libCorvantis.so.4");
            t.SetInt(TLSystemReg::GenTLVersionMajor, 1);
            t.SetInt(TLSystemReg::GenTLVersionMinor, 5);
            t.SetInt(TLSystemReg::GenTLSFNCVersionMajor, 1);
            t.SetInt(TLSystemReg::GenTLSFNCVersionMinor, 1);
            t.SetInt(TLSystemReg::GenTLSFNCVersionSubMinor, 0);
            t.SetInt(TLSystemReg::GevVersionMajor, 2);
            t.SetInt(TLSystemReg::GevVersionMinor, 0);
            t.SetInt(TLSystemReg::EnumerateGEVInterfaces, 1);
            t.SetInt(TLSystemReg::EnumerateUSBInterfaces, 1);
            t.SetInt(TLSystemReg::EnumerateGen2Cameras, 1);
            m_system = new System(this);
        }

        void SystemCore::CheckLive() const
        {
            if (!m_live)
                CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE,
                           "The system was released; call System.GetInstance() to use it again");
        }

        // Builds at most two interfaces, GigE before USB, so GigE takes number 0 whenever it is
        // present. With no configured cameras, one empty GigE interface is still created.
        void SystemCore::Discover()
        {
            std::vector<CameraConfig> configs = LoadCameraConfig();
            bool anyGev = configs.empty(), anyUsb = false;
            for (const CameraConfig &c : configs)
                (c.usb ? anyUsb : anyGev) = true;
            std::vector<InterfacePtr> interfaces;
            std::vector<InterfaceImpl *> impls;
            for (int kind = 0; kind < 2; ++kind)
            {
                bool usb = kind == 1;
                if (!(usb ? anyUsb : anyGev))
                    continue;
                // n is the interface number. It appears in the ID, the subnet, the MAC and the
                // InterfaceSelector entry: with both kinds present, USB has n=1, ID "U3V_IF_1" and
                // address 169.254.11.1.
                const unsigned n = static_cast<unsigned>(interfaces.size());
                std::string id = usb ? "U3V_IF_" + std::to_string(n) : "GEV_IF_" + std::to_string(n);
                const uint32_t ifIp = Ipv4(169, 254, 10 + n, 1), mask = Ipv4(255, 255, 0, 0);
                // MACs differ per interface from bit 8 up; n=1 adds 0x100.
                const uint64_t ifMac = 0x024356000001ULL + (static_cast<uint64_t>(n) << 8);
                // Interfaces and cameras live for the process, like the hardware they stand for:
                // a later discovery finds the same objects again, so nothing Python still points
                // into (node maps, nodes, records) is ever freed.
                InterfacePtr &handle = m_interfaceRegistry[id];
                // operator[] inserts an empty handle for a new ID. It is filled here once, and
                // later discoveries reuse that object.
                if (!handle)
                {
                    std::unique_ptr<TLModule> tl(new TLModule(TLInterfaceReg::kTable, TLInterfaceReg::kCount,
                                                              TLInterfaceRegBanks::kBanks,
                                                              sizeof(TLInterfaceRegBanks::kBanks) / sizeof(TLInterfaceRegBanks::kBanks[0]),
                                                              "tl_interface", id));
                    handle = InterfacePtr(new InterfaceImpl(std::move(tl), usb));
                }
                InterfaceImpl *impl = static_cast<InterfaceImpl *>(handle.get());
                // Revalidate empties the camera lists that the loop below refills. ResetToDefaults
                // drops registers and bank images left by an earlier discovery.
                impl->Revalidate();
                TLModule &t2 = *impl->tl;
                t2.ResetToDefaults();
                t2.SetString(TLInterfaceReg::InterfaceID, id);
                t2.SetString(TLInterfaceReg::InterfaceDisplayName,
                             usb ? "Corvantis Emulated USB3 Vision Interface" : "Corvantis Emulated GigE Vision Interface");
                t2.SetInt(TLInterfaceReg::InterfaceType, usb ? InterfaceType_USB3Vision : InterfaceType_GigEVision);
                t2.SetString(TLInterfaceReg::HostAdapterName, usb ? "Emulated USB 3.0 host controller" : "Emulated Ethernet adapter");
                t2.SetString(TLInterfaceReg::HostAdapterVendor, "Corvantis");
                t2.SetString(TLInterfaceReg::HostAdapterDriverVersion, "4.2.0.46");
                if (!usb)
                {
                    t2.SetInt(TLInterfaceReg::GevInterfaceMACAddress, static_cast<int64_t>(ifMac));
                    t2.SetInt(TLInterfaceReg::GevInterfaceSubnetIPAddress, ifIp);
                    t2.SetInt(TLInterfaceReg::GevInterfaceSubnetMask, mask);
                    t2.SetInt(TLInterfaceReg::GevInterfaceGateway, 0);
                    t2.SetInt(TLInterfaceReg::GevInterfaceTransmitLinkSpeed, 1000000000);
                    t2.SetInt(TLInterfaceReg::GevInterfaceReceiveLinkSpeed, 1000000000);
                    t2.SetInt(TLInterfaceReg::GevInterfaceMTU, 9000);
                    t2.SetInt(TLInterfaceReg::GevDeviceDiscoveryEnabled, 1);
                }
                // k counts the cameras on this interface and is their DeviceSelector entry.
                // position stays the index in the whole config list.
                unsigned k = 0;
                for (size_t i = 0; i < configs.size(); ++i)
                {
                    if (configs[i].usb != usb)
                        continue;
                    Attachment at;
                    at.usb = usb;
                    at.interfaceID = id;
                    at.position = static_cast<unsigned>(i);
                    if (!usb)
                    {
                        // GigE cameras take consecutive hosts from .10 on the interface's subnet;
                        // k=2 on interface 0 gets 169.254.10.12. MACs step by 1 per camera and by
                        // 0x1000 per interface.
                        at.ip = Ipv4(169, 254, 10 + n, 10 + k);
                        at.mask = mask;
                        at.mac = 0x024356100000ULL + (static_cast<uint64_t>(n) << 12) + k + 1;
                    }
                    const CameraConfig &c = configs[i];
                    // The key joins every identifying field and the attachment. A camera whose
                    // configuration or position changed is not found under its old key and gets a
                    // new object.
                    std::string key = c.serial + "|" + c.model->key + "|" + std::to_string(c.sensorWidth) + "x" +
                                      std::to_string(c.sensorHeight) + "|" + c.userID + "|" + id + "|" +
                                      std::to_string(at.position) + "|" + std::to_string(at.ip);
                    auto found = m_cameraRegistry.find(key);
                    if (found == m_cameraRegistry.end())
                    {
                        std::shared_ptr<CameraCore> created;
                        CameraPtr cam = CameraCore::Create(c, at, created);
                        found = m_cameraRegistry.emplace(key, std::make_pair(cam, created)).first;
                    }
                    else
                        found->second.second->Rediscovered();
                    std::shared_ptr<CameraCore> core = found->second.second;
                    impl->Attach(found->second.first, core);
                    TLModule &it = *impl->tl;
                    // The per-device records are bank entries of DeviceSelector, written through
                    // SetBanked: the selected entry is updated live, the others in the store.
                    BankString(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::DeviceID, core->DeviceID());
                    BankString(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::DeviceVendorName, "Corvantis");
                    BankString(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::DeviceModelName,
                               configs[i].model->modelName);
                    BankString(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::DeviceSerialNumber, configs[i].serial);
                    BankInt(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::GevDeviceIPAddress, at.ip);
                    BankInt(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::GevDeviceSubnetMask, at.mask);
                    BankInt(it, TLInterfaceReg::DeviceSelector, k, TLInterfaceReg::GevDeviceMACAddress,
                            static_cast<int64_t>(at.mac));
                    ++k;
                }
                // The count and the selector's maximum follow the cameras attached; with none, the
                // maximum stays 0.
                impl->tl->SetInt(TLInterfaceReg::DeviceCount, k);
                impl->tl->SetInt(TLInterfaceReg::DeviceSelector_Max, k ? k - 1 : 0);
                TLModule &st = *m_tl;
                // The system's per-interface records go into InterfaceSelector entry n. A USB
                // interface reports 0 in the GigE address fields.
                BankString(st, TLSystemReg::InterfaceSelector, n, TLSystemReg::InterfaceID, id);
                BankString(st, TLSystemReg::InterfaceSelector, n, TLSystemReg::InterfaceDisplayName,
                           usb ? "Corvantis Emulated USB3 Vision Interface" : "Corvantis Emulated GigE Vision Interface");
                BankInt(st, TLSystemReg::InterfaceSelector, n, TLSystemReg::GevInterfaceMACAddress,
                        usb ? 0 : static_cast<int64_t>(ifMac));
                BankInt(st, TLSystemReg::InterfaceSelector, n, TLSystemReg::GevInterfaceDefaultIPAddress, usb ? 0 : ifIp);
                BankInt(st, TLSystemReg::InterfaceSelector, n, TLSystemReg::GevInterfaceDefaultSubnetMask, usb ? 0 : mask);
                interfaces.push_back(handle);
                impls.push_back(impl);
            }
            m_tl->SetInt(TLSystemReg::InterfaceSelector_Max, interfaces.empty() ? 0 : static_cast<int64_t>(interfaces.size()) - 1);
            // Mixed only when both kinds are present. An empty configuration counts as GigE,
            // because anyGev starts true.
            m_tl->SetInt(TLSystemReg::TLType, anyGev && anyUsb ? TLType_Mixed : anyUsb ? TLType_USB3Vision : TLType_GigEVision);
            // Replaced only at the end, so nothing from the previous discovery is left in the
            // lists.
            m_interfaces = interfaces;
            m_impls = impls;
        }

        SystemPtr SystemCore::Instance()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_live is set only after Discover returns. A discovery that throws therefore leaves
            // the system released, and the next call tries again.
            if (!m_live)
            {
                Discover();
                m_live = true;
            }
            return SystemPtr(m_system, &NoDispose);
        }

        std::vector<std::shared_ptr<CameraCore>> SystemCore::Cores()
        {
            // Joins the cores of every interface. Each caller in this file holds m_mutex.
            std::vector<std::shared_ptr<CameraCore>> out;
            for (InterfaceImpl *i : m_impls)
                out.insert(out.end(), i->Cores().begin(), i->Cores().end());
            return out;
        }

        bool SystemCore::InUse()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (InterfaceImpl *i : m_impls)
                for (const CameraPtr &c : i->CameraHandles())
                    if (HandleRefs(c) > kOwnRefs)
                        return true;
            return false;
        }

        bool SystemCore::IsCameraInitialized(const std::string &serial)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &core : Cores())
                if (core->Config().serial == serial && core->IsInitialized())
                    return true;
            return false;
        }

        void SystemCore::Release()
        {
            std::vector<std::shared_ptr<CameraCore>> cores;
            std::vector<InterfaceImpl *> impls;
            std::vector<InterfacePtr> interfaces;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A second Release does nothing. Every check below runs before any state changes,
                // so a throw leaves the system usable.
                if (!m_live)
                    return;
                for (InterfaceImpl *i : m_impls)
                    for (const CameraPtr &c : i->CameraHandles())
                    {
                        // Example: a handle count of 3 is one extra reference and blocks the
                        // release.
                        long extra = HandleRefs(c) - kOwnRefs;
                        if (extra > 0)
                            CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                                       ("Camera " + std::string(c->GetDeviceID().c_str()) + " is still referenced by " +
                                        std::to_string(extra) +
                                        " handle(s): delete camera handles and clear camera lists before ReleaseInstance")
                                           .c_str());
                    }
                for (const auto &core : Cores())
                {
                    unsigned n = core->ImagesInUse();
                    if (n)
                        CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                                   ("Camera " + core->DeviceID() + " has " + std::to_string(n) +
                                    " image(s) in use: release them before ReleaseInstance")
                                       .c_str());
                }
                // Everything needed once the lock is dropped moves to locals. m_live goes false
                // now, so new calls fail in CheckLive.
                cores = Cores();
                impls.swap(m_impls);
                interfaces.swap(m_interfaces);
                handlers.clear();
                m_live = false;
            }
            // Acquisition and event delivery stop without the system's lock: a handler still
            // running may call into the system.
            Events::ForgetSystem();
            for (const auto &core : cores)
            {
                // Errors from one camera are swallowed so every other camera is still stopped and
                // deinitialized.
                try
                {
                    if (core->IsStreaming())
                        core->EndAcquisition();
                    core->handlers.clear();
                    core->imageHandlers.clear();
                    Events::ForgetCamera(*core);
                    core->DeInit();
                }
                catch (...)
                {
                }
            }
            // Interfaces are invalidated after their cameras are shut down. The registries keep
            // the objects for the next Instance.
            for (InterfaceImpl *i : impls)
                i->Invalidate();
        }

        InterfaceList SystemCore::Interfaces(bool withRemoved)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CheckLive();
            InterfaceList list;
            for (const InterfacePtr &i : m_interfaces)
                if (withRemoved || !static_cast<const InterfaceImpl *>(i.get())->Removed())
                    list.Add(i);
            return list;
        }

        CameraList SystemCore::Cameras()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CheckLive();
            CameraList list;
            for (InterfaceImpl *i : m_impls)
                for (size_t k = 0; k < i->CameraHandles().size(); ++k)
                    if (!i->Cores()[k]->Unplugged())
                        list.Add(i->CameraHandles()[k]);
            return list;
        }

        void SystemCore::Action(unsigned deviceKey, unsigned groupKey, unsigned groupMask, bool requestAck,
                                unsigned int *pResultSize, ActionCommandResult results[])
        {
            std::vector<std::shared_ptr<CameraCore>> cores;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                CheckLive();
                cores = Cores();
            }
            SendAction(cores, deviceKey, groupKey, groupMask, requestAck, pResultSize, results);
        }
    } // namespace Emu

    // ================================================================== System
    using Emu::SystemCore;

    SystemPtr System::GetInstance() { return SystemCore::Get().Instance(); }

    // The public System's node map is the core's system module map.
    System::System(Emu::SystemCore *core) : ISystem(&core->TL().Map()), m_pCore(core) {}
    System::~System() = default;

    void System::ReleaseInstance() { m_pCore->Release(); }

    InterfaceList System::GetInterfaces(bool) { return m_pCore->Interfaces(); }

    void System::UpdateInterfaceList()
    {
        // Only checks that the system is live; the interface set changes only through Instance and
        // Release.
        std::lock_guard<std::mutex> lock(m_pCore->Mutex());
        m_pCore->CheckLive();
    }

    CameraList System::GetCameras(bool, bool) { return m_pCore->Cameras(); }

    bool System::UpdateCameras(bool)
    {
        std::lock_guard<std::mutex> lock(m_pCore->Mutex());
        m_pCore->CheckLive();
        return false; // the emulated set of cameras is fixed while the system is in use
    }

    void System::RegisterEventHandler(EventHandler &evtHandlerToRegister, bool)
    {
        std::lock_guard<std::mutex> lock(m_pCore->Mutex());
        m_pCore->CheckLive();
        // Takes interface and device handlers, each at most once. The list is kept in the core so
        // Release can clear it.
        if (!Emu::IsInterfaceHandler(evtHandlerToRegister) && !Emu::IsDeviceHandler(evtHandlerToRegister))
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                       "The system takes interface and device arrival and removal handlers");
        auto &hs = m_pCore->handlers;
        if (std::find(hs.begin(), hs.end(), &evtHandlerToRegister) != hs.end())
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on the system");
        hs.push_back(&evtHandlerToRegister);
        Emu::Events::RegisterSystem(evtHandlerToRegister);
    }

    void System::UnregisterEventHandler(EventHandler &evtHandlerToUnregister)
    {
        {
            std::lock_guard<std::mutex> lock(m_pCore->Mutex());
            auto &hs = m_pCore->handlers;
            auto it = std::find(hs.begin(), hs.end(), &evtHandlerToUnregister);
            if (it == hs.end())
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is not registered on the system");
            hs.erase(it);
        }
        // waits (without the system's lock) for deliveries to it on other threads
        Emu::Events::UnregisterSystem(evtHandlerToUnregister);
    }

    // Logging handlers and the level live with the SDK's log (Emu::Logging).
    void System::RegisterLoggingEventHandler(LoggingEventHandler &handler) { Emu::Logging::Register(handler); }

    void System::UnregisterAllLoggingEventHandlers() { Emu::Logging::UnregisterAll(); }

    void System::UnregisterLoggingEventHandler(LoggingEventHandler &handler) { Emu::Logging::Unregister(handler); }

    // Any value is a threshold: messages of that priority number or smaller (more severe) pass.
    void System::SetLoggingEventPriorityLevel(CorvantisLogLevel level) { Emu::Logging::SetLevel(level); }

    CorvantisLogLevel System::GetLoggingEventPriorityLevel() { return Emu::Logging::Level(); }

    // Counts held handles, not initialized cameras.
    bool System::IsInUse() { return m_pCore->InUse(); }

    void System::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long, bool requestAck, unsigned int *pResultSize,
                                   ActionCommandResult results[])
    {
        // The same dispatch as an interface's action command, but over the cameras of every
        // interface.
        m_pCore->Action(deviceKey, groupKey, groupMask, requestAck, pResultSize, results);
    }

    LibraryVersion System::GetLibraryVersion() { return Emu::CurrentLibraryVersion(); }

    // The node map of the core's system module.
    GenApi::INodeMap &System::GetTLNodeMap() const { return m_pCore->TL().Map(); }
} // namespace Corvantis
