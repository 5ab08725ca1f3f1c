/*
 * Emulates a device's register space behind a GenApi port and assembles the embedded XML
 * descriptions that node maps load. RegisterDevice keeps one flat byte buffer from the lowest to
 * the highest register in its table, indexes registers by start address, and fills them with table
 * defaults on construction and reset. A port read calls BeforeRead for each register it touches
 * and then copies the bytes. A port write checks access, locks, availability and Validate on a
 * copy, commits it, switches selector banks and calls AfterWrite; queued actions run after the
 * register lock is released. Selector banks keep per-entry images of their selected registers in
 * m_bankStore.
 */
#include "RegisterDevice.h"

#include <cstring>

namespace Corvantis
{
    namespace Emu
    {
#include "EmuDeviceXml.inc"

        namespace
        {
            // Maps a description key to its null-terminated array of XML fragments. The map is
            // built on the first call, and an unknown key gives nullptr.
            const char *const *XmlParts(const std::string &key)
            {
                static const std::map<std::string, const char *const *> parts = {
                    {"camera", kXml_camera},       {"pf_mono", kXml_pf_mono},
                    {"pf_color", kXml_pf_color},   {"pf_stereo", kXml_pf_stereo},
                    {"pf_polarized", kXml_pf_polarized}, {"tl_system", kXml_tl_system},
                    {"tl_interface", kXml_tl_interface}, {"tl_device", kXml_tl_device},
                    {"tl_stream", kXml_tl_stream}};
                auto it = parts.find(key);
                return it == parts.end() ? nullptr : it->second;
            }
        } // namespace

        std::string DeviceXml(const std::string &key)
        {
            const char *const *p = XmlParts(key);
            if (!p)
                CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, ("No device description " + key).c_str());
            std::string out;
            // Joins the fragments until the terminating null pointer.
            for (; *p; ++p)
                out += *p;
            return out;
        }

        std::string CameraXml(const ModelInfo &model)
        {
            // The camera description carries this marker where the model's pixel-format
            // description goes; for example, model key "mono" splices in the "pf_mono" fragments.
            // A key with no table entry makes DeviceXml throw. Without the marker, the XML is
            // returned with nothing spliced in.
            static const std::string placeholder = "<!--PixelFormat-->";
            std::string xml = DeviceXml("camera");
            size_t at = xml.find(placeholder);
            if (at != std::string::npos)
                xml.replace(at, placeholder.size(), DeviceXml(std::string("pf_") + model.key));
            // Replaces only the first occurrence, and does nothing when the text is absent.
            auto replaceAttr = [&xml](const std::string &from, const std::string &to) {
                size_t i = xml.find(from);
                if (i != std::string::npos)
                    xml.replace(i, from.size(), to);
            };
            replaceAttr("ModelName=\"Camera\"", std::string("ModelName=\"") + model.modelName + "\"");
            replaceAttr("ToolTip=\"Emulated camera\"", std::string("ToolTip=\"") + model.description + "\"");
            return xml;
        }

        RegisterDevice::RegisterDevice(const RegInfo *table, size_t count, const SelectorBank *banks,
                                       size_t bankCount)
            : m_table(table), m_count(count), m_banks(banks), m_bankCount(bankCount)
        {
            // The min/max fold needs a start value, so both bounds begin at the first register.
            // With an empty table they stay 0, the buffer is empty and every At call fails.
            // Example: registers at 0x100 (8 bytes) and 0x200 (64 bytes) give m_base 0x100, m_end
            // 0x240 and a 0x140-byte buffer.
            if (count)
            {
                m_base = table[0].address;
                m_end = table[0].address;
            }
            for (size_t i = 0; i < count; ++i)
            {
                // A later table entry with the same start address replaces the earlier one in the
                // index.
                m_byAddress[table[i].address] = &table[i];
                m_base = std::min<uint64_t>(m_base, table[i].address);
                m_end = std::max<uint64_t>(m_end, table[i].address + table[i].length);
            }
            m_bytes.assign(m_end - m_base, 0);
            ResetToDefaults();
        }

        RegisterDevice::~RegisterDevice() = default;

        // Zeroes everything, then writes each default. 'f' registers get the 8-byte double d. 's'
        // registers get s cut to length-1, so the zeroed last byte keeps it terminated. 'r'
        // registers stay zero. Every other kind gets the 8-byte integer i, which assumes those
        // registers are at least 8 bytes long.
        void RegisterDevice::ResetToDefaults()
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            std::fill(m_bytes.begin(), m_bytes.end(), 0);
            for (size_t i = 0; i < m_count; ++i)
            {
                const RegInfo &r = m_table[i];
                uint8_t *p = At(r.address, r.length);
                if (r.kind == 'f')
                    std::memcpy(p, &r.d, 8);
                else if (r.kind == 's')
                    std::strncpy(reinterpret_cast<char *>(p), r.s, r.length - 1);
                else if (r.kind != 'r')
                {
                    int64_t v = r.i;
                    std::memcpy(p, &v, 8);
                }
            }
            // Clearing the store makes every entry that is not selected fall back to Defaults when
            // it is next selected or read.
            m_bankStore.clear();
        }

        const RegInfo *RegisterDevice::Info(uint64_t address) const
        {
            // upper_bound gives the first register starting above the address, and the one before
            // it is the last start at or below. The length check then rejects addresses in gaps.
            // Example: with an 8-byte register at 0x100, 0x104 finds it and 0x108 gives nullptr.
            auto it = m_byAddress.upper_bound(address);
            if (it == m_byAddress.begin())
                return nullptr;
            --it;
            const RegInfo *r = it->second;
            return address < r->address + r->length ? r : nullptr;
        }

        uint8_t *RegisterDevice::At(uint64_t address, uint64_t length) const
        {
            // The check never computes address+length, so it cannot overflow: the length must fit
            // the buffer and the offset must leave room for it. Example, with a buffer covering
            // 0x100..0x240: At(0x238, 8) passes and At(0x23C, 8) fails.
            if (address < m_base || length > m_end - m_base || address - m_base > m_end - m_base - length)
                return nullptr;
            return m_bytes.data() + (address - m_base);
        }

        GenApi::EAccessMode RegisterDevice::GetAccessMode() const { return PortAccess(); }

        void RegisterDevice::Read(void *pBuffer, int64_t Address, int64_t Length)
        {
            // Negative values are refused before the casts to unsigned. A zero-length read may
            // pass a null buffer.
            if (Length < 0 || Address < 0 || (Length > 0 && !pBuffer))
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Invalid register read");
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // NA or NI from the firmware's PortAccess means the device is not open. The check is
            // made under the lock so the state cannot change before the copy.
            if (PortAccess() == GenApi::NA || PortAccess() == GenApi::NI)
                CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The device is not open");
            uint8_t *p = At(static_cast<uint64_t>(Address), static_cast<uint64_t>(Length));
            if (!p)
                CORV_THROW(CORVANTIS_ERR_INVALID_ADDRESS, "Register address out of the device's range");
            // Steps one register at a time so BeforeRead runs once for each register the range
            // touches, including one that starts before Address. Gap bytes are skipped one by one.
            // The hooks refresh the buffer before the single memcpy below.
            for (uint64_t a = static_cast<uint64_t>(Address); a < static_cast<uint64_t>(Address + Length);)
            {
                const RegInfo *r = Info(a);
                if (!r)
                {
                    ++a;
                    continue;
                }
                BeforeRead(*r);
                a = r->address + r->length;
            }
            // p stays valid because m_bytes is never resized after construction.
            std::memcpy(pBuffer, p, static_cast<size_t>(Length));
        }

        void RegisterDevice::Write(const void *pBuffer, int64_t Address, int64_t Length)
        {
            // Unlike Read, a write must carry at least one byte and a buffer.
            if (Length <= 0 || Address < 0 || !pBuffer)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Invalid register write");
            // Filled by AfterWrite under the lock and run only after the lock scope ends, so the
            // queued work can take other locks or call back into the device.
            Actions actions;
            {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                if (PortAccess() == GenApi::NA || PortAccess() == GenApi::NI)
                    CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The device is not open");
                const RegInfo *r = Info(static_cast<uint64_t>(Address));
                // The write must start and end inside one register. Example: a 4-byte write at
                // offset 6 of an 8-byte register ends 2 bytes past it and is refused.
                if (!r || static_cast<uint64_t>(Address + Length) > r->address + r->length)
                    CORV_THROW(CORVANTIS_ERR_INVALID_ADDRESS, "A write must stay inside one writable register");
                if (r->readOnly)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS,
                               (std::string("Register of ") + r->name + " is read-only").c_str());
                // A nonzero lock register blocks the write. The two stream lock names give the
                // message "while streaming"; any other lock is named in the message.
                if (r->lockReg && GetInt(r->lockReg) != 0)
                {
                    const RegInfo *lock = Info(r->lockReg);
                    std::string why = lock ? lock->name : "";
                    why = (why == "TLParamsLocked" || why == "StreamIsGrabbing") ? " while streaming"
                                                                                  : " (" + why + " is set)";
                    CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS, (std::string(r->name) + " is locked" + why).c_str());
                }
                if (r->availReg && GetInt(r->availReg) == 0)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS,
                               (std::string(r->name) + " is not available in the current state").c_str());
                uint8_t *p = At(r->address, r->length);
                // The new value is built on a copy of the whole register. Validate therefore sees
                // the complete value, and the live bytes are untouched if it throws.
                std::vector<uint8_t> next(p, p + r->length);
                std::memcpy(next.data() + (Address - r->address), pBuffer, static_cast<size_t>(Length));
                if (r->kind == 's')
                    next.back() = 0; // strings stay terminated
                Validate(*r, next.data());
                const SelectorBank *bank = nullptr;
                // When several banks share this selector, the last one in the array is used.
                for (size_t i = 0; i < m_bankCount; ++i)
                    if (m_banks[i].selector == r->address)
                        bank = &m_banks[i];
                // The old selector value must be read before the commit so SwitchBank can file the
                // selected registers under the entry being left.
                int64_t oldEntry = bank ? IntOf(*r, p) : 0;
                std::memcpy(p, next.data(), next.size());
                if (bank)
                    SwitchBank(*bank, oldEntry, IntOf(*r, p));
                // AfterWrite runs after the bank switch, so it sees the selected registers of the
                // new entry.
                AfterWrite(*r, actions);
            }
            for (auto &a : actions)
                a();
        }

        // Builds a bank's power-on image: each selected register's default, encoded as in
        // ResetToDefaults and concatenated in the bank's order. This is the layout m_bankStore
        // uses.
        std::vector<uint8_t> RegisterDevice::Defaults(const SelectorBank &bank) const
        {
            std::vector<uint8_t> out;
            for (uint32_t i = 0; i < bank.count; ++i)
            {
                const RegInfo *r = Info(bank.selected[i]);
                std::vector<uint8_t> v(r->length, 0);
                if (r->kind == 'f')
                    std::memcpy(v.data(), &r->d, 8);
                else if (r->kind == 's')
                    std::strncpy(reinterpret_cast<char *>(v.data()), r->s, r->length - 1);
                else if (r->kind != 'r')
                    std::memcpy(v.data(), &r->i, 8);
                out.insert(out.end(), v.begin(), v.end());
            }
            return out;
        }

        // Saves the live selected registers under the old entry, then loads the new entry's stored
        // image, or the defaults if none is stored. Example: moving the selector from 0 to 1
        // stores entry 0's bytes and starts entry 1 from defaults; moving back to 0 restores them.
        void RegisterDevice::SwitchBank(const SelectorBank &bank, int64_t oldEntry, int64_t newEntry)
        {
            if (oldEntry == newEntry)
                return;
            std::vector<uint8_t> live;
            for (uint32_t i = 0; i < bank.count; ++i)
            {
                const RegInfo *r = Info(bank.selected[i]);
                uint8_t *p = At(r->address, r->length);
                live.insert(live.end(), p, p + r->length);
            }
            m_bankStore[{bank.selector, oldEntry}] = live;
            auto it = m_bankStore.find({bank.selector, newEntry});
            std::vector<uint8_t> next = it != m_bankStore.end() ? it->second : Defaults(bank);
            size_t off = 0;
            for (uint32_t i = 0; i < bank.count; ++i)
            {
                const RegInfo *r = Info(bank.selected[i]);
                std::memcpy(At(r->address, r->length), next.data() + off, r->length);
                off += r->length;
            }
        }

        // If the entry is the one selected, the target register is written live. Otherwise the
        // bytes go into that entry's stored image, which is created from defaults first. bytes
        // must hold the target register's full length. An entry that is not selected gets a stored
        // image even when target is not in the bank.
        void RegisterDevice::SetBanked(uint64_t selector, int64_t entry, uint64_t target, const void *bytes)
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            for (size_t b = 0; b < m_bankCount; ++b)
            {
                const SelectorBank &bank = m_banks[b];
                if (bank.selector != selector)
                    continue;
                const RegInfo *sel = Info(selector);
                if (IntOf(*sel, At(sel->address, sel->length)) == entry)
                {
                    const RegInfo *r = Info(target);
                    std::memcpy(At(r->address, r->length), bytes, r->length);
                    return;
                }
                auto it = m_bankStore.find({selector, entry});
                if (it == m_bankStore.end())
                    it = m_bankStore.emplace(std::make_pair(selector, entry), Defaults(bank)).first;
                size_t off = 0;
                for (uint32_t i = 0; i < bank.count; ++i)
                {
                    const RegInfo *r = Info(bank.selected[i]);
                    if (r->address == target)
                        std::memcpy(it->second.data() + off, bytes, r->length);
                    off += r->length;
                }
            }
        }

        // The integer counterpart of SetBanked. The selected entry reads the live register; any
        // other entry reads its stored image, or the defaults without creating a store entry. A
        // target in no bank of this selector falls back to the live value.
        int64_t RegisterDevice::GetBankedInt(uint64_t selector, int64_t entry, uint64_t target) const
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            const RegInfo *sel = Info(selector);
            if (IntOf(*sel, At(sel->address, sel->length)) == entry)
                return GetInt(target);
            for (size_t b = 0; b < m_bankCount; ++b)
            {
                const SelectorBank &bank = m_banks[b];
                if (bank.selector != selector)
                    continue;
                auto it = m_bankStore.find({selector, entry});
                std::vector<uint8_t> v = it != m_bankStore.end() ? it->second : Defaults(bank);
                size_t off = 0;
                for (uint32_t i = 0; i < bank.count; ++i)
                {
                    const RegInfo *r = Info(bank.selected[i]);
                    if (r->address == target)
                        return IntOf(*r, v.data() + off);
                    off += r->length;
                }
            }
            return GetInt(target);
        }

        void RegisterDevice::Validate(const RegInfo &r, const uint8_t *bytes)
        {
            // The test is written as "not in range" so that NaN is refused as well.
            if (r.kind == 'f')
            {
                double v = FloatOf(bytes);
                if (!(v >= r.fmin && v <= r.fmax))
                    CORV_THROW(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                               (std::string("Value ") + std::to_string(v) + " of " + r.name + " is out of range [" +
                                std::to_string(r.fmin) + ", " + std::to_string(r.fmax) + "]")
                                   .c_str());
            }
            else if (r.kind != 's' && r.kind != 'r')
            {
                int64_t v = IntOf(r, bytes);
                // Integer kinds must also step evenly from min. With min 16 and inc 4, 20 passes
                // and 22 fails. Strings and 'r' registers are not checked.
                if (v < r.min || v > r.max || (r.inc > 1 && (v - r.min) % r.inc != 0))
                    CORV_THROW(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                               (std::string("Value ") + std::to_string(v) + " of " + r.name + " is out of range [" +
                                std::to_string(r.min) + ", " + std::to_string(r.max) + "]" +
                                (r.inc > 1 ? " step " + std::to_string(r.inc) : std::string()))
                                   .c_str());
            }
        }

        // Reads the first 8 bytes in host byte order, whatever the register's kind.
        int64_t RegisterDevice::IntOf(const RegInfo &, const uint8_t *bytes)
        {
            int64_t v;
            std::memcpy(&v, bytes, 8);
            return v;
        }

        double RegisterDevice::FloatOf(const uint8_t *bytes)
        {
            double v;
            std::memcpy(&v, bytes, 8);
            return v;
        }

        // Reads any 8 bytes inside the buffer without a register lookup. An address out of range
        // gives 0 instead of an error.
        int64_t RegisterDevice::GetInt(uint64_t address) const
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            int64_t v = 0;
            if (const uint8_t *p = At(address, 8))
                std::memcpy(&v, p, 8);
            return v;
        }

        double RegisterDevice::GetFloat(uint64_t address) const
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            double v = 0;
            if (const uint8_t *p = At(address, 8))
                std::memcpy(&v, p, 8);
            return v;
        }

        // Any address inside a string register reads the whole register from its start. The text
        // stops at the first zero byte or at the register length.
        std::string RegisterDevice::GetString(uint64_t address) const
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            const RegInfo *r = Info(address);
            if (!r)
                return std::string();
            const char *p = reinterpret_cast<const char *>(At(r->address, r->length));
            return std::string(p, strnlen(p, r->length));
        }

        // An out-of-range address is ignored. No Validate, no hooks and no bank switch, even when
        // the address is a selector.
        void RegisterDevice::SetInt(uint64_t address, int64_t value)
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (uint8_t *p = At(address, 8))
                std::memcpy(p, &value, 8);
        }

        void RegisterDevice::SetFloat(uint64_t address, double value)
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (uint8_t *p = At(address, 8))
                std::memcpy(p, &value, 8);
        }

        // Clears the register and copies at most length-1 bytes, so the text is always terminated
        // and longer values are cut.
        void RegisterDevice::SetString(uint64_t address, const std::string &value)
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            const RegInfo *r = Info(address);
            if (!r)
                return;
            uint8_t *p = At(r->address, r->length);
            std::memset(p, 0, r->length);
            std::memcpy(p, value.data(), std::min<size_t>(value.size(), r->length - 1));
        }

        // Goes through Write, so checks, locks, bank switching and AfterWrite actions all apply.
        // The register must be at least 8 bytes long.
        void RegisterDevice::WriteInt(uint64_t address, int64_t value) { Write(&value, static_cast<int64_t>(address), 8); }
        void RegisterDevice::WriteFloat(uint64_t address, double value) { Write(&value, static_cast<int64_t>(address), 8); }

        GenApi::NodeMap &RegisterDevice::Map()
        {
            // Throws until LoadMap has succeeded.
            if (!m_map)
                CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The node map is not loaded");
            return *m_map;
        }

        // The map is connected to this object as its "Device" port and stored only after loading
        // and connecting succeed. A failure leaves any earlier map in place; a success destroys
        // the earlier one.
        void RegisterDevice::LoadMap(const std::string &xml, const char *deviceName)
        {
            std::unique_ptr<GenApi::NodeMap> map(new GenApi::NodeMap(GenICam::gcstring(deviceName)));
            map->LoadXMLFromString(GenICam::gcstring(xml.c_str()));
            map->Connect(this, GenICam::gcstring("Device"));
            m_map = std::move(map);
        }
    } // namespace Emu
} // namespace Corvantis
