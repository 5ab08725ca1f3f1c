// A transport-layer module (system, interface, device or stream): registers behind its own
// port, always open, with hooks its owner sets.
#pragma once

#include "RegisterDevice.h"

namespace Corvantis
{
    namespace Emu
    {
        class TLModule : public RegisterDevice
        {
          public:
            TLModule(const RegInfo *table, size_t count, const SelectorBank *banks, size_t bankCount,
                     const char *xmlKey, const std::string &name)
                : RegisterDevice(table, count, banks, bankCount)
            {
                LoadMap(DeviceXml(xmlKey), name.c_str());
            }
            ~TLModule() override = default;

            std::function<void(const RegInfo &)> onRead;
            std::function<void(const RegInfo &, const uint8_t *)> onValidate;
            std::function<void(const RegInfo &, Actions &)> onWrite;

          protected:
            void BeforeRead(const RegInfo &r) override
            {
                if (onRead)
                    onRead(r);
            }
            void Validate(const RegInfo &r, const uint8_t *bytes) override
            {
                RegisterDevice::Validate(r, bytes);
                if (onValidate)
                    onValidate(r, bytes);
            }
            void AfterWrite(const RegInfo &r, Actions &actions) override
            {
                if (r.kind == 'c')
                {
                    bool execute = GetInt(r.address) != 0;
                    SetInt(r.address, 0); // commands complete at once
                    if (!execute)
                        return;
                }
                if (onWrite)
                    onWrite(r, actions);
            }
        };

        // 32-bit IPv4 address from text "a.b.c.d".
        uint32_t Ipv4(unsigned a, unsigned b, unsigned c, unsigned d);
    } // namespace Emu
} // namespace Corvantis
