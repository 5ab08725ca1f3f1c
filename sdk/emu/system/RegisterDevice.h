// A device as its node map sees it: a register space behind a port. Subclasses are the
// firmware: they refresh live registers before reads, refuse bad writes and update the
// registers that depend on the one written. Work that must not run under the register lock
// (starting a stream, delivering a trigger) is queued as an action and runs after it.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EmuDeviceTables.h"

namespace Corvantis
{
    namespace Emu
    {
        using Actions = std::vector<std::function<void()>>;

        class RegisterDevice : public GenApi::IPort
        {
          public:
            RegisterDevice(const RegInfo *table, size_t count, const SelectorBank *banks = nullptr,
                           size_t bankCount = 0);
            ~RegisterDevice() override;

            // IPort: whole registers or parts of one; reads may span registers.
            GenApi::EAccessMode GetAccessMode() const override;
            void Read(void *pBuffer, int64_t Address, int64_t Length) override;
            void Write(const void *pBuffer, int64_t Address, int64_t Length) override;

            // Typed access for the firmware (no checks, no hooks). Thread-safe.
            int64_t GetInt(uint64_t address) const;
            double GetFloat(uint64_t address) const;
            std::string GetString(uint64_t address) const;
            void SetInt(uint64_t address, int64_t value);
            void SetFloat(uint64_t address, double value);
            void SetString(uint64_t address, const std::string &value);
            bool GetBool(uint64_t address) const { return GetInt(address) != 0; }

            // Writes through the firmware's checks and hooks, as the node map does.
            void WriteInt(uint64_t address, int64_t value);
            void WriteFloat(uint64_t address, double value);

            // Power-on contents (selector banks included).
            void ResetToDefaults();

            const RegInfo *Info(uint64_t address) const;
            std::recursive_mutex &Mutex() const { return m_mutex; }

            // Stored value of a selected register for one selector entry (the live value
            // when that entry is selected).
            void SetBanked(uint64_t selector, int64_t entry, uint64_t target, const void *bytes);
            int64_t GetBankedInt(uint64_t selector, int64_t entry, uint64_t target) const;

            // Node map over this port, built from the given description.
            GenApi::NodeMap &Map();
            void LoadMap(const std::string &xml, const char *deviceName);
            bool HasMap() const { return m_map != nullptr; }

          protected:
            // Firmware hooks, called with the register lock held.
            virtual GenApi::EAccessMode PortAccess() const { return GenApi::RW; }
            virtual void BeforeRead(const RegInfo &) {}
            // Throw to refuse; bytes is the register's complete new content. The default
            // checks the static limits of the description.
            virtual void Validate(const RegInfo &r, const uint8_t *bytes);
            virtual void AfterWrite(const RegInfo &, Actions &) {}

            static int64_t IntOf(const RegInfo &r, const uint8_t *bytes);
            static double FloatOf(const uint8_t *bytes);

            const RegInfo *m_table;
            size_t m_count;

          private:
            uint8_t *At(uint64_t address, uint64_t length) const;
            void SwitchBank(const SelectorBank &bank, int64_t oldEntry, int64_t newEntry);
            std::vector<uint8_t> Defaults(const SelectorBank &bank) const;

            uint64_t m_base = 0;
            uint64_t m_end = 0;
            mutable std::vector<uint8_t> m_bytes;
            std::map<uint64_t, const RegInfo *> m_byAddress;
            const SelectorBank *m_banks;
            size_t m_bankCount;
            // (selector address, entry) -> concatenated contents of the selected registers
            std::map<std::pair<uint64_t, int64_t>, std::vector<uint8_t>> m_bankStore;
            mutable std::recursive_mutex m_mutex;
            std::unique_ptr<GenApi::NodeMap> m_map;
        };

        // Embedded descriptions (EmuDeviceXml.inc): key "camera", "pf_<model>", "tl_<module>".
        std::string DeviceXml(const std::string &key);
        // The camera description of a model, its PixelFormat node included.
        std::string CameraXml(const ModelInfo &model);
    } // namespace Emu
} // namespace Corvantis
