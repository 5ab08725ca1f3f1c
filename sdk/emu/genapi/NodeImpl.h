// Internal state of the node-map engine: one NodeImpl per node, one MapCore per map.
// Everything here is guarded by MapCore::mutex; see MapLock for the callback rule.
#ifndef CORV_EMU_GENAPI_NODEIMPL_H
#define CORV_EMU_GENAPI_NODEIMPL_H

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Formula.h"

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            struct MapCore;
            class EngineNodeMap;

            enum class Kind
            {
                Node,
                Category,
                Integer,
                IntReg,
                MaskedIntReg,
                Float,
                FloatReg,
                Converter,
                IntConverter,
                SwissKnife,
                IntSwissKnife,
                Boolean,
                Command,
                String,
                StringReg,
                Register,
                Enumeration,
                EnumEntry,
                Port
            };

            const char *KindName(Kind k);

            // A link to another node by name, resolved after loading.
            struct Ref
            {
                std::string name;
                Node::NodeImpl *p = nullptr;
                int line = 0;
                explicit operator bool() const { return !name.empty(); }
            };

            // One name/value/attribute triple for GetPropertyNames/GetProperty.
            struct Property
            {
                std::string name, value, attribute;
            };

            // A value that is either local or another node's (pValueIndexed, pValueDefault).
            struct IndexedValue
            {
                int64_t index = 0;
                bool hasLocal = false;
                int64_t i = 0;
                double d = 0.0;
                Ref ref;
            };

            // Register memory of a port that no device is connected to: sparse pages, zero when
            // never written.
            class MemoryPort : public IPort
            {
              public:
                EAccessMode GetAccessMode() const override { return RW; }
                void Read(void *pBuffer, int64_t Address, int64_t Length) override;
                void Write(const void *pBuffer, int64_t Address, int64_t Length) override;

              private:
                static const int64_t kPage = 4096;
                std::map<int64_t, std::vector<uint8_t>> m_pages;
            };

            using AfterWriteHook = std::function<void(INode *node)>;
        } // namespace engine

        class Node::NodeImpl
        {
          public:
            using Kind = engine::Kind;
            using Ref = engine::Ref;

            std::shared_ptr<engine::MapCore> core;
            Node *home = nullptr;
            bool detached = false;
            Kind kind = Kind::Node;
            int line = 0;
            size_t order = 0; // position in the description

            // Common properties.
            std::string name;
            ENameSpace nameSpace = Custom;
            std::string toolTip, description, displayName, docuURL, eventID, unit;
            EVisibility visibility = Beginner;
            EVisibility imposedVisibility = Beginner;
            bool deprecated = false, streamable = false, isFeature = false;
            int64_t pollingTime = -1;
            int64_t pollElapsed = 0;
            ECachingMode cachable = WriteThrough; // own setting (registers); others derive theirs
            ECachingMode effectiveCaching = WriteThrough;
            EAccessMode xmlAccess = RW;           // registers: AccessMode element
            EAccessMode imposedXml = RW;          // ImposedAccessMode element
            EAccessMode imposedRuntime = RW;      // ImposeAccessMode()
            Ref pIsImplemented, pIsAvailable, pIsLocked, pAlias, pCastAlias, pPort, pError;
            std::vector<Ref> pInvalidators, pSelected, pFeatures;
            std::vector<engine::Property> properties;

            // Values.
            bool hasLocal = false; // Value element
            int64_t iValue = 0;
            double fValue = 0.0;
            std::string sValue;
            Ref pValue;
            std::vector<Ref> pValueCopies;
            Ref pIndex;
            std::vector<engine::IndexedValue> indexed;
            engine::IndexedValue indexDefault;
            bool hasIndexDefault = false;
            bool hasMin = false, hasMax = false, hasInc = false;
            int64_t iMin = 0, iMax = 0, iInc = 1;
            double fMin = 0.0, fMax = 0.0, fInc = 0.0;
            Ref pMin, pMax, pInc;
            bool hasImposedMin = false, hasImposedMax = false;
            int64_t iImposedMin = 0, iImposedMax = 0;
            double fImposedMin = 0.0, fImposedMax = 0.0;
            std::vector<int64_t> iValidSet;
            std::vector<double> fValidSet;
            ERepresentation representation = _UndefinedRepresentation;
            EDisplayNotation displayNotation = fnAutomatic;
            int64_t displayPrecision = 6;
            int64_t onValue = 1, offValue = 0;
            int64_t commandValue = 1;
            Ref pCommandValue;
            int64_t maxLength = -1;

            // Registers.
            int64_t address = 0;
            std::vector<Ref> pAddresses;
            int64_t indexOffset = 0;
            Ref pIndexOffset;
            int64_t length = 0;
            Ref pLength;
            ESign sign = Unsigned;
            EEndianess endianess = LittleEndian;
            int lsb = 0, msb = 0;
            bool masked = false;

            // Formulas.
            struct Variable
            {
                std::string name;
                Ref ref;
                bool isConstant = false;
                engine::Num constant;
                engine::Formula expression; // named Expression elements
                bool isExpression = false;
            };
            std::vector<Variable> variables;
            engine::Formula formula, formulaTo, formulaFrom;
            ESlope slope = Automatic;

            // Enumerations.
            std::vector<Ref> entries;
            int64_t entryValue = 0;
            double numericValue = 0.0;
            bool hasNumericValue = false;
            std::string symbolic;
            bool selfClearing = false;
            Node::NodeImpl *parentEnum = nullptr;

            // Ports.
            IPort *connected = nullptr;
            std::unique_ptr<engine::MemoryPort> memory;
            std::string chunkID;

            // Caches.
            bool valueValid = false;
            int64_t cacheI = 0;
            double cacheF = 0.0;
            std::string cacheS;
            std::vector<uint8_t> cacheBytes;
            bool bytesValid = false;
            int64_t cachedAddress = 0;
            bool accessValid = false;
            EYesNo accessCacheable = Yes;
            EAccessMode cacheAccess = NI;
            bool computingAccess = false;
            bool evaluating = false;

            // Links.
            std::vector<Node::NodeImpl *> dependents; // nodes to invalidate when this one changes
            std::vector<Node::NodeImpl *> parents;    // nodes that refer to this one
            std::vector<Node::NodeImpl *> selecting;  // selectors of this node

            // Notification.
            std::vector<std::pair<CallbackHandleType, std::shared_ptr<CNodeCallback>>> callbacks;
            std::vector<std::pair<int, engine::AfterWriteHook>> hooks;
            uint64_t stamp = 0;  // visit mark of the current change walk
            bool queued = false; // waiting in MapCore::pending

            bool IsNumericInt() const
            {
                return kind == Kind::Integer || kind == Kind::IntReg || kind == Kind::MaskedIntReg ||
                       kind == Kind::IntConverter || kind == Kind::IntSwissKnife;
            }
            bool IsNumericFloat() const
            {
                return kind == Kind::Float || kind == Kind::FloatReg || kind == Kind::Converter ||
                       kind == Kind::SwissKnife;
            }
            bool IsRegister() const
            {
                return kind == Kind::IntReg || kind == Kind::MaskedIntReg || kind == Kind::FloatReg ||
                       kind == Kind::StringReg || kind == Kind::Register;
            }
        };

        namespace engine
        {
            using Impl = Node::NodeImpl;

            struct DeviceInfo
            {
                std::string modelName, vendorName, toolTip, standardNameSpace = "None", productGuid, versionGuid;
                Version_t schema, device;
            };

            struct MapCore
            {
                std::recursive_mutex mutex;
                int depth = 0;
                bool alive = true;
                bool deviceMap = false; // owned by an emulated device: no reloading
                std::string deviceName;
                std::string source; // file name of the loaded description, for error messages
                EngineNodeMap *publicMap = nullptr;
                INodeMap *owner = nullptr; // the NodeMap wrapping publicMap, what nodes report as their map
                // Typed enumeration views handed out by the emulator API, by node name and enum type.
                std::map<std::pair<std::string, std::string>, std::unique_ptr<Node>> typedRefs;
                DeviceInfo info;
                std::vector<std::shared_ptr<Impl>> impls;
                std::vector<std::unique_ptr<Node>> homes;
                std::vector<std::unique_ptr<Node>> retired; // detached by ClearAllNodes
                std::unordered_map<std::string, Impl *> byName;
                std::vector<Impl *> ports;
                std::unique_ptr<MemoryPort> defaultMemory; // registers without any port node
                // Changes made under the lock; their callbacks fire when the lock is left.
                std::vector<Impl *> pending;
                uint64_t stampCounter = 0;
                int nextHookId = 1;

                Impl *Find(const std::string &name) const
                {
                    auto it = byName.find(name);
                    return it == byName.end() ? nullptr : it->second;
                }
                // Detaches every node (they refuse all operations from now on).
                void Detach();
            };

            // Holds a map's lock; when the outermost holder leaves, the callbacks of the nodes
            // changed meanwhile run on this thread after the lock is released. Finish()
            // reports the first exception a callback threw; the destructor swallows it.
            class MapLock
            {
              public:
                explicit MapLock(MapCore &core) : m_core(core)
                {
                    m_core.mutex.lock();
                    ++m_core.depth;
                }
                ~MapLock();
                void Finish();
                MapLock(const MapLock &) = delete;
                MapLock &operator=(const MapLock &) = delete;

              private:
                std::exception_ptr Release();
                MapCore &m_core;
                bool m_released = false;
            };

            // Marks a node and everything depending on it as changed: caches dropped, the
            // callbacks queued.
            void Changed(Impl &node);
            // Which nodes may keep their access mode between calls (not those behind a device port,
            // whose access changes without notice).
            void ComputeAccessCacheable(const std::vector<std::shared_ptr<Impl>> &impls);
            void InvalidateAll(MapCore &core, bool notify);

            // Errors naming the node.
            [[noreturn]] void Fail(const Impl &node, int code, const std::string &message, const char *func);

            // The engine's operations on a node (map locked by the caller).
            EAccessMode AccessMode(Impl &node);
            void CheckReadable(Impl &node, const char *func);
            void CheckWritable(Impl &node, const char *func);

            int64_t GetInt(Impl &node, bool verify, bool ignoreCache, bool internal = false);
            void SetInt(Impl &node, int64_t value, bool verify, bool internal = false);
            double GetFloat(Impl &node, bool verify, bool ignoreCache, bool internal = false);
            void SetFloat(Impl &node, double value, bool verify, bool internal = false);
            Num GetNum(Impl &node, bool ignoreCache, bool internal = false);
            // Rounds a float to the nearest integer; throws for values outside int64.
            int64_t NumToIntChecked(const Impl &node, const Num &v);
            bool GetBool(Impl &node, bool verify, bool ignoreCache, bool internal = false);
            void SetBool(Impl &node, bool value, bool verify, bool internal = false);
            std::string GetString(Impl &node, bool verify, bool ignoreCache, bool internal = false);
            void SetString(Impl &node, const std::string &value, bool verify, bool internal = false);
            void GetRegister(Impl &node, uint8_t *buffer, int64_t length, bool verify, bool ignoreCache,
                             bool internal = false);
            void SetRegister(Impl &node, const uint8_t *buffer, int64_t length, bool verify, bool internal = false);
            int64_t RegisterLength(Impl &node);
            int64_t RegisterAddress(Impl &node);
            void Execute(Impl &node, bool verify, bool internal = false);
            bool IsDone(Impl &node, bool verify);

            int64_t IntMin(Impl &node);
            int64_t IntMax(Impl &node);
            int64_t IntInc(Impl &node);
            EIncMode IncMode(Impl &node);
            double FloatMin(Impl &node);
            double FloatMax(Impl &node);
            double FloatInc(Impl &node);
            bool FloatHasInc(Impl &node);

            // Enumerations.
            Impl *CurrentEntry(Impl &enumNode, bool verify, bool ignoreCache);
            Impl *EntryByName(Impl &enumNode, const std::string &symbolic);
            Impl *EntryByValue(Impl &enumNode, int64_t value);
            bool EntryAvailable(Impl &entry);
            void SetEnumSymbolic(Impl &enumNode, const std::string &symbolic, bool verify, bool internal = false);

            std::string ToString(Impl &node, bool verify, bool ignoreCache);
            void FromString(Impl &node, const std::string &text, bool verify, bool internal = false);
            bool IsValueCacheValid(Impl &node);

            // Link table of a node for GetChildren.
            void Children(Impl &node, ELinkType type, std::vector<Impl *> &out);

            // The public object to hand out for a node.
            inline INode *Public(Impl *p) { return p ? static_cast<INode *>(p->home) : nullptr; }
            IValue *PublicValue(Impl *p);

            std::string FormatNumber(double v);
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis

#endif
