// Node maps: the engine's map object and the public NodeMap that forwards to it.

#include "EngineMap.h"

#include <Corvantis/CorvantisPlatform.h>

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            namespace
            {
                // Throws Exception with the given code, function name and message; the line and
                // file recorded are those of this helper, not of the caller.
                [[noreturn]] void MapError(int code, const char *func, const std::string &msg)
                {
                    throw Exception(__LINE__, __FILE__, func, msg.c_str(), code);
                }
            } // namespace

            // Each engine map owns a fresh MapCore, and the core keeps a back-pointer to this
            // object in publicMap.
            EngineNodeMap::EngineNodeMap(const std::string &deviceName) : m_core(std::make_shared<MapCore>())
            {
                m_core->deviceName = deviceName;
                m_core->publicMap = this;
            }

            // Tear-down runs in two steps: under the lock the core is marked dead, its map pointer
            // cleared and every node detached; after that the node objects are destroyed with the
            // lock released.
            EngineNodeMap::~EngineNodeMap()
            {
                std::vector<std::unique_ptr<Node>> homes;
                {
                    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                    m_core->alive = false;
                    m_core->publicMap = nullptr;
                    m_core->Detach();
                    // Swapping takes over the nodes parked in retired, and the typed enumeration
                    // views are moved into the same vector so that all of them are released
                    // together below.
                    homes.swap(m_core->retired);
                    for (auto &t : m_core->typedRefs)
                        homes.push_back(std::move(t.second));
                    m_core->typedRefs.clear();
                }
                // Node objects are released outside the lock: their impls may be the last owners
                // of the core.
                homes.clear();
            }

            // Lists the public node objects in the order of homes; Finish lets callbacks queued
            // meanwhile run once the lock is left and rethrows the first exception one of them
            // threw.
            void EngineNodeMap::GetNodes(NodeList_t &Nodes) const
            {
                MapLock lock(*m_core);
                Nodes.clear();
                Nodes.reserve(m_core->homes.size());
                for (auto &h : m_core->homes)
                    Nodes.push_back(static_cast<INode *>(h.get()));
                lock.Finish();
            }

            // Unknown names yield nullptr, because Find returns nullptr and Public maps nullptr to
            // nullptr.
            INode *EngineNodeMap::GetNode(const gcstring &Name) const
            {
                MapLock lock(*m_core);
                INode *n = Public(m_core->Find(Name.ToStdString()));
                lock.Finish();
                return n;
            }

            // Drops every cached value and, since notify is true, queues the callbacks; they fire
            // when Finish releases the lock.
            void EngineNodeMap::InvalidateNodes() const
            {
                MapLock lock(*m_core);
                InvalidateAll(*m_core, true);
                lock.Finish();
            }

            // Port names are compared in a linear scan, and a later match overwrites an earlier
            // one, so with duplicate names the last port wins. Without a match it returns false
            // and changes nothing.
            bool EngineNodeMap::Connect(IPort *pPort, const gcstring &PortName) const
            {
                MapLock lock(*m_core);
                Impl *port = nullptr;
                for (Impl *p : m_core->ports)
                    if (p->name == PortName.ToStdString())
                        port = p;
                if (!port)
                {
                    lock.Finish();
                    return false;
                }
                port->connected = pPort;
                // Access cacheability is recomputed first because the newly connected port changes
                // which nodes may keep their access mode; only then are all caches dropped and the
                // callbacks queued.
                ComputeAccessCacheable(m_core->impls);
                InvalidateAll(*m_core, true);
                lock.Finish();
                return true;
            }

            // Picks the first port node's name under a plain lock, because nothing is changed at
            // this point, and then goes through the named overload. A map without port nodes
            // returns false.
            bool EngineNodeMap::Connect(IPort *pPort) const
            {
                std::string name;
                {
                    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                    if (m_core->ports.empty())
                        return false;
                    name = m_core->ports.front()->name;
                }
                return Connect(pPort, gcstring(name));
            }

            gcstring EngineNodeMap::GetDeviceName()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->deviceName);
            }

            // Example: pollingTime 100, pollElapsed 30. ElapsedTime 80 reaches the remaining 70,
            // so the count restarts at 0 and the node is marked changed; ElapsedTime 50 only
            // raises pollElapsed to 80. Time beyond the deadline is not carried over.
            void EngineNodeMap::Poll(int64_t ElapsedTime)
            {
                MapLock lock(*m_core);
                // A zero or negative ElapsedTime does nothing, and nodes whose pollingTime is zero
                // or less are never polled.
                if (ElapsedTime > 0)
                    for (auto &p : m_core->impls)
                    {
                        if (p->pollingTime <= 0)
                            continue;
                        if (ElapsedTime >= p->pollingTime - p->pollElapsed)
                        {
                            p->pollElapsed = 0;
                            Changed(*p);
                        }
                        else
                            p->pollElapsed += ElapsedTime;
                    }
                lock.Finish();
            }

            // Compiles the expression only to check it and throws the result away. Names resolve
            // to 0 when they belong to integer, float, Boolean or enumeration nodes and to -1
            // otherwise.
            bool EngineNodeMap::ParseSwissKnife(const gcstring &Expression) const
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                Formula f;
                try
                {
                    f.Compile(
                        Expression.ToStdString(),
                        [&](const std::string &name) -> int {
                            Impl *n = m_core->Find(name);
                            return n && (n->IsNumericInt() || n->IsNumericFloat() || n->kind == Kind::Boolean ||
                                         n->kind == Kind::Enumeration)
                                       ? 0
                                       : -1;
                        },
                        false);
                }
                catch (const FormulaError &)
                {
                    return false;
                }
                return true;
            }

            // Counts the same homes that GetNodes lists.
            uint64_t EngineNodeMap::GetNumNodes() const
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return m_core->homes.size();
            }

            // Maps owned by an emulated device refuse this. Otherwise the nodes are detached and
            // parked in retired until the map is destroyed, and the device information goes back
            // to its defaults, so the standard name space reads "None" again.
            void EngineNodeMap::ClearAllNodes()
            {
                MapLock lock(*m_core);
                if (m_core->deviceMap)
                    MapError(CORVANTIS_ERR_GENICAM_ACCESS, "ClearAllNodes", "The node map of a device cannot be cleared");
                m_core->Detach();
                m_core->info = DeviceInfo();
                lock.Finish();
            }

            // A map accepts one description at a time, so it has to be empty before loading. The
            // lock is held while the whole description is built, and LoadDescription leaves the
            // map untouched when it throws, so after a failed load the map is still empty and can
            // be loaded again.
            void EngineNodeMap::Load(const XmlText &xml, const XmlText *inject)
            {
                MapLock lock(*m_core);
                if (m_core->deviceMap)
                    MapError(CORVANTIS_ERR_GENICAM_ACCESS, "LoadXML", "The node map of a device cannot be reloaded");
                if (!m_core->impls.empty())
                    MapError(CORVANTIS_ERR_GENICAM_LOGICAL, "LoadXML",
                             "The node map already holds a description; call ClearAllNodes first");
                LoadDescription(m_core, xml, inject);
                lock.Finish();
            }

            void EngineNodeMap::LoadXMLFromFile(const gcstring &FileName)
            {
                // The file is read before Load takes the lock, so read errors are thrown before
                // the map's state is checked.
                Load(ReadXmlFile(FileName.ToStdString()), nullptr);
            }

            void EngineNodeMap::LoadXMLFromFileInject(const gcstring &TargetFileName, const gcstring &InjectFileName)
            {
                // The injected file is read first, so when both files fail, the error reported
                // names the injected one.
                XmlText inject = ReadXmlFile(InjectFileName.ToStdString());
                Load(ReadXmlFile(TargetFileName.ToStdString()), &inject);
            }

            void EngineNodeMap::LoadXMLFromString(const gcstring &XMLData)
            {
                // The name field only labels the text in error messages.
                Load(XmlText{XMLData.ToStdString(), "XML string"}, nullptr);
            }

            void EngineNodeMap::LoadXMLFromStringInject(const gcstring &TargetXMLData, const gcstring &InjectXMLData)
            {
                XmlText inject{InjectXMLData.ToStdString(), "injected XML string"};
                Load(XmlText{TargetXMLData.ToStdString(), "XML string"}, &inject);
            }

            void EngineNodeMap::LoadXMLFromZIPFile(const gcstring &ZipFileName)
            {
                Load(ReadZipFile(ZipFileName.ToStdString()), nullptr);
            }

            void EngineNodeMap::LoadXMLFromZIPData(const void *zipData, size_t zipSize)
            {
                // The archive bytes are handed to ReadZipData without any check here; their
                // validity is up to that reader.
                Load(ReadZipData(zipData, zipSize), nullptr);
            }

            // When the xvLoad or xvCycles bit is set, the description is loaded into a throwaway
            // map purely as a check; any error it throws propagates, and no output file is
            // written. An empty style sheet name writes the text unchanged.
            void EngineNodeMap::Preprocess(const XmlText &xml, const gcstring &StyleSheetFileName,
                                           const gcstring &OutputFileName, uint32_t XMLValidation)
            {
                if (XMLValidation & (xvLoad | xvCycles))
                {
                    // Loading checks the structure, the references and the value cycles.
                    EngineNodeMap scratch("Preprocess");
                    scratch.Load(xml, nullptr);
                }
                std::string out = StyleSheetFileName.empty() ? xml.text : ApplyStyleSheet(xml, StyleSheetFileName.ToStdString());
                WriteTextFile(OutputFileName.ToStdString(), out);
            }

            void EngineNodeMap::PreprocessXMLFromFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                                      const gcstring &OutputFileName, const uint32_t XMLValidation)
            {
                Preprocess(ReadXmlFile(XMLFileName.ToStdString()), StyleSheetFileName, OutputFileName, XMLValidation);
            }

            void EngineNodeMap::PreprocessXMLFromZIPFile(const gcstring &XMLFileName, const gcstring &StyleSheetFileName,
                                                         const gcstring &OutputFileName, const uint32_t XMLValidation)
            {
                Preprocess(ReadZipFile(XMLFileName.ToStdString()), StyleSheetFileName, OutputFileName, XMLValidation);
            }

            void EngineNodeMap::MergeXMLFiles(const gcstring &TargetFileName, const gcstring &InjectedFileName,
                                              const gcstring &OutputFileName)
            {
                // Merges the two files in memory and writes the result; neither file is loaded
                // into this map.
                const std::string merged = MergeDescriptions(ReadXmlFile(TargetFileName.ToStdString()),
                                                             ReadXmlFile(InjectedFileName.ToStdString()));
                WriteTextFile(OutputFileName.ToStdString(), merged);
            }

            void EngineNodeMap::ExtractIndependentSubtree(const gcstring &XMLData, const gcstring &InjectXMLData,
                                                          const gcstring &SubTreeRootNodeName,
                                                          gcstring &ExtractedSubtree)
            {
                // An empty injected string counts as no injection at all, so the XmlText built
                // here is then left unused.
                XmlText inject{InjectXMLData.ToStdString(), "injected XML string"};
                ExtractedSubtree = gcstring(ExtractSubtree(XmlText{XMLData.ToStdString(), "XML string"},
                                                           InjectXMLData.empty() ? nullptr : &inject,
                                                           SubTreeRootNodeName.ToStdString()));
            }

            // The list is fixed and reads no map state, so no lock is taken.
            void EngineNodeMap::GetSupportedSchemaVersions(gcstring_vector &SchemaVersions) const
            {
                SchemaVersions.clear();
                SchemaVersions.push_back("1.0");
                SchemaVersions.push_back("1.1");
            }

            // These getters copy fields of the description loaded last, under the lock; after
            // ClearAllNodes they return the defaults of DeviceInfo.
            gcstring EngineNodeMap::GetModelName()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.modelName);
            }
            gcstring EngineNodeMap::GetVendorName()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.vendorName);
            }
            gcstring EngineNodeMap::GetToolTip()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.toolTip);
            }
            gcstring EngineNodeMap::GetStandardNameSpace()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.standardNameSpace);
            }
            // Reports the library's build constants, not values from the description; SubMinor
            // takes the version type constant.
            void EngineNodeMap::GetGenApiVersion(Version_t &Version, uint16_t &Build)
            {
                Version.Major = QORL_CORVANTIS_VERSION_MAJOR;
                Version.Minor = QORL_CORVANTIS_VERSION_MINOR;
                Version.SubMinor = QORL_CORVANTIS_VERSION_TYPE;
                Build = QORL_CORVANTIS_VERSION_BUILD;
            }
            void EngineNodeMap::GetSchemaVersion(Version_t &Version)
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                Version = m_core->info.schema;
            }
            void EngineNodeMap::GetDeviceVersion(Version_t &Version)
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                Version = m_core->info.device;
            }
            gcstring EngineNodeMap::GetProductGuid()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.productGuid);
            }
            gcstring EngineNodeMap::GetVersionGuid()
            {
                std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
                return gcstring(m_core->info.versionGuid);
            }
        } // namespace engine

        // ---- NodeMap

        namespace
        {
            // _Ptr may point at another NodeMap, even at this one: bound the forwarding.
            thread_local int t_forwardDepth = 0;
            // Counts nested forwarding calls per thread; the ninth nested level throws.
            struct Forwarding
            {
                Forwarding()
                {
                    if (++t_forwardDepth > 8)
                    {
                        // The count is undone here because a constructor that throws never runs
                        // its destructor.
                        --t_forwardDepth;
                        throw Exception(__LINE__, __FILE__, "NodeMap", "NodeMap::_Ptr forms a cycle",
                                        CORVANTIS_ERR_GENICAM_LOGICAL);
                    }
                }
                ~Forwarding() { --t_forwardDepth; }
            };

        } // namespace

        // The map the operations go to: _Ptr when set, else the map this object owns.
        INodeMap *NodeMap::Target() const
        {
            if (_Ptr)
                return _Ptr;
            if (!m_pOwned)
                throw Exception(__LINE__, __FILE__, "NodeMap", "The node map has no map to forward to",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            return m_pOwned;
        }

        NodeMap::NodeMap() : NodeMap(gcstring("Device")) {}

        // The owned map always has the engine type, and owner points at this wrapper so that nodes
        // report it as their map.
        NodeMap::NodeMap(gcstring DeviceName) : _Ptr(nullptr), m_pOwned(nullptr)
        {
            engine::EngineNodeMap *map = new engine::EngineNodeMap(DeviceName.ToStdString());
            map->Core()->owner = this;
            m_pOwned = map;
        }

        // The owner pointer is cleared under the lock before the map is deleted, so no reader of
        // owner can see this wrapper while it is being destroyed.
        NodeMap::~NodeMap()
        {
            engine::EngineNodeMap *map = static_cast<engine::EngineNodeMap *>(m_pOwned);
            {
                std::lock_guard<std::recursive_mutex> lock(map->Core()->mutex);
                map->Core()->owner = nullptr;
            }
            delete map;
        }

        // When the target does not offer loading but _Ptr is itself a NodeMap, the request is
        // passed on to that map's Dyn under a Forwarding guard, which bounds the chain.
        INodeMapDyn *NodeMap::Dyn() const
        {
            INodeMapDyn *d = dynamic_cast<INodeMapDyn *>(Target());
            if (!d)
            {
                NodeMap *inner = dynamic_cast<NodeMap *>(_Ptr);
                if (inner)
                {
                    Forwarding guard;
                    return inner->Dyn();
                }
                throw Exception(__LINE__, __FILE__, "NodeMap", "The node map behind NodeMap::_Ptr cannot load descriptions",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            }
            return d;
        }

        // Unlike Dyn, it passes nothing on to a nested NodeMap: a target without IDeviceInfo
        // throws at once.
        IDeviceInfo *NodeMap::Info() const
        {
            IDeviceInfo *d = dynamic_cast<IDeviceInfo *>(Target());
            if (!d)
                throw Exception(__LINE__, __FILE__, "NodeMap", "The node map behind NodeMap::_Ptr has no device information",
                                CORVANTIS_ERR_GENICAM_LOGICAL);
            return d;
        }

        // Clears only the owned map, even when _Ptr redirects the other operations elsewhere.
        void NodeMap::Destroy()
        {
            if (m_pOwned)
                m_pOwned->ClearAllNodes();
        }

        // Loading goes through Dyn, so it reaches the map behind _Ptr when one is set.
        void NodeMap::LoadXMLFromFile(gcstring FileName) { Dyn()->LoadXMLFromFile(FileName); }
        void NodeMap::LoadXMLFromZIPFile(gcstring ZipFileName) { Dyn()->LoadXMLFromZIPFile(ZipFileName); }
        void NodeMap::LoadXMLFromFileInject(gcstring TargetFileName, gcstring InjectFileName)
        {
            Dyn()->LoadXMLFromFileInject(TargetFileName, InjectFileName);
        }
        void NodeMap::LoadXMLFromString(const gcstring &XMLData) { Dyn()->LoadXMLFromString(XMLData); }
        void NodeMap::LoadXMLFromStringInject(const gcstring &TargetXMLDataconst, const gcstring &InjectXMLData)
        {
            Dyn()->LoadXMLFromStringInject(TargetXMLDataconst, InjectXMLData);
        }
        void NodeMap::LoadXMLFromZIPData(const void *zipData, size_t zipSize) { Dyn()->LoadXMLFromZIPData(zipData, zipSize); }
        // Answers from a fixed list without forwarding, the same list as the engine map's.
        void NodeMap::GetSupportedSchemaVersions(gcstring_vector &SchemaVersions) const
        {
            SchemaVersions.clear();
            SchemaVersions.push_back("1.0");
            SchemaVersions.push_back("1.1");
        }
        // Returns true and does nothing else.
        bool NodeMap::ClearXMLCache() { return true; }
        // The handle is the INodeMapDyn pointer that Dyn resolves, so it points at the target map
        // rather than at this wrapper.
        void *NodeMap::GetNodeMapHandle() const { return Dyn(); }

        // The guard stays alive for the whole forwarded call, so a _Ptr that leads back to a
        // NodeMap adds one level per hop.
        void NodeMap::GetNodes(NodeList_t &Nodes) const
        {
            Forwarding guard;
            Target()->GetNodes(Nodes);
        }
        INode *NodeMap::GetNode(const gcstring &Name) const
        {
            Forwarding guard;
            return Target()->GetNode(Name);
        }
        void NodeMap::InvalidateNodes() const
        {
            Forwarding guard;
            Target()->InvalidateNodes();
        }
        bool NodeMap::Connect(IPort *pPort, const gcstring &PortName) const
        {
            Forwarding guard;
            return Target()->Connect(pPort, PortName);
        }
        bool NodeMap::Connect(IPort *pPort) const
        {
            Forwarding guard;
            return Target()->Connect(pPort);
        }
        gcstring NodeMap::GetDeviceName()
        {
            Forwarding guard;
            return Target()->GetDeviceName();
        }
        void NodeMap::Poll(int64_t ElapsedTime)
        {
            Forwarding guard;
            Target()->Poll(ElapsedTime);
        }
        bool NodeMap::ParseSwissKnife(const gcstring &Expression) const
        {
            Forwarding guard;
            return Target()->ParseSwissKnife(Expression);
        }
        uint64_t NodeMap::GetNumNodes() const
        {
            Forwarding guard;
            return Target()->GetNumNodes();
        }

// Generates the device information forwarders: each one takes a Forwarding guard and calls the
// same method on Info().
#define CORV_NODEMAP_INFO(Ret, Method, Params, Args)                                                             \
    Ret NodeMap::Method Params                                                                                   \
    {                                                                                                            \
        Forwarding guard;                                                                                        \
        return Info()->Method Args;                                                                              \
    }
        CORV_NODEMAP_INFO(gcstring, GetModelName, (), ())
        CORV_NODEMAP_INFO(gcstring, GetVendorName, (), ())
        CORV_NODEMAP_INFO(gcstring, GetToolTip, (), ())
        CORV_NODEMAP_INFO(gcstring, GetStandardNameSpace, (), ())
        CORV_NODEMAP_INFO(void, GetGenApiVersion, (Version_t & Version, uint16_t & Build), (Version, Build))
        CORV_NODEMAP_INFO(void, GetSchemaVersion, (Version_t & Version), (Version))
        CORV_NODEMAP_INFO(void, GetDeviceVersion, (Version_t & Version), (Version))
        CORV_NODEMAP_INFO(gcstring, GetProductGuid, (), ())
        CORV_NODEMAP_INFO(gcstring, GetVersionGuid, (), ())
#undef CORV_NODEMAP_INFO
    } // namespace GenApi
} // namespace Corvantis
