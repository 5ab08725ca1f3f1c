/*
 * Implements the emulated camera behind the public camera classes. Firmware is a register device
 * holding the device feature registers. PowerOn fills them from the model and the attachment,
 * Validate rejects out-of-range writes, UpdateDerived recomputes dependent limits after each
 * write, and AfterWrite turns commands into deferred actions that call back into the core.
 * CameraCore owns the firmware, one TL device module, and one TL stream module plus one Stream per
 * stream channel, and it guards open, streaming and handler state with m_state. Acquisition has
 * two layers: BeginAcquisition and EndAcquisition start and stop the host streams, while
 * DeviceStart, DeviceStop and StreamDone track device production under an epoch counter.
 */
#include "CameraCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../events/CameraEvents.h"
#include "../logging/Log.h"
#include "../system/SystemCore.h"
#include "Stream.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            // Any chroma name other than the three listed reports Mono.
            int ChromaEntry(const std::string &chroma)
            {
                if (chroma == "RGB")
                    return DeviceSensorChroma_RGB;
                if (chroma == "PolarizationMono")
                    return DeviceSensorChroma_PolarizationMono;
                if (chroma == "PolarizationColor")
                    return DeviceSensorChroma_PolarizationColor;
                return DeviceSensorChroma_Mono;
            }

            // Maps bits per pixel to a PixelSize entry by table lookup. A depth missing from the
            // table reports Bpp8.
            int PixelSizeEntry(unsigned bpp)
            {
                static const std::pair<unsigned, int> sizes[] = {
                    {1, PixelSize_Bpp1},   {2, PixelSize_Bpp2},   {4, PixelSize_Bpp4},   {8, PixelSize_Bpp8},
                    {10, PixelSize_Bpp10}, {12, PixelSize_Bpp12}, {14, PixelSize_Bpp14}, {16, PixelSize_Bpp16},
                    {20, PixelSize_Bpp20}, {24, PixelSize_Bpp24}, {30, PixelSize_Bpp30}, {32, PixelSize_Bpp32},
                    {36, PixelSize_Bpp36}, {48, PixelSize_Bpp48}, {64, PixelSize_Bpp64}, {96, PixelSize_Bpp96}};
                for (auto &s : sizes)
                    if (s.first == bpp)
                        return s.second;
                return PixelSize_Bpp8;
            }

            // Non-Bayer formats report no filter. The three listed layouts map to their entries,
            // and any other Bayer layout reports BG.
            int ColorFilterEntry(const emu::PixelFormatInfo &f)
            {
                if (f.kind != emu::PixelKind::bayer)
                    return PixelColorFilter_None;
                std::string l = f.layout;
                if (l == "RGGB")
                    return PixelColorFilter_BayerRG;
                if (l == "GRBG")
                    return PixelColorFilter_BayerGR;
                if (l == "GBRG")
                    return PixelColorFilter_BayerGB;
                return PixelColorFilter_BayerBG;
            }

            // Builds the message for a rejected write. For example, v=5, lo=4, hi=968 and inc=4
            // gives "Value 5 of Width is out of range [4, 968] step 4". The step part is left out
            // when inc is 1 or less.
            [[noreturn]] void OutOfRange(const RegInfo &r, int64_t v, int64_t lo, int64_t hi, int64_t inc)
            {
                CORV_THROW(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                           (std::string("Value ") + std::to_string(v) + " of " + r.name + " is out of range [" +
                            std::to_string(lo) + ", " + std::to_string(hi) + "]" +
                            (inc > 1 ? " step " + std::to_string(inc) : std::string()))
                               .c_str());
            }
        } // namespace

        // ================================================================== firmware
        Firmware::Firmware(CameraCore &core, const CameraConfig &config, const Attachment &at)
            : RegisterDevice(DevReg::kTable, DevReg::kCount, DevRegBanks::kBanks,
                             sizeof(DevRegBanks::kBanks) / sizeof(DevRegBanks::kBanks[0])),
              m_core(core), m_config(config), m_at(at), m_userSets(2)
        {
            // Fills the registers at construction, so the core's constructor and the TL hooks can
            // read identity and geometry before Init.
            PowerOn();
        }

        // Also serves as device and factory reset. All registers go back to their table defaults,
        // then identity, sensor geometry and network settings are written again, both clocks
        // restart, and the derived limits are recomputed.
        void Firmware::PowerOn()
        {
            // UpdateDerived, called at the end, locks this same mutex again, so the mutex has to
            // be recursive.
            std::lock_guard<std::recursive_mutex> lock(Mutex());
            ResetToDefaults();
            const ModelInfo &m = *m_config.model;
            SetString(DevReg::DeviceVendorName, "Corvantis");
            SetString(DevReg::DeviceModelName, m.modelName);
            SetString(DevReg::DeviceFamilyName, m.family);
            SetString(DevReg::DeviceSerialNumber, m_config.serial);
            SetString(DevReg::DeviceID, m_core.DeviceID());
            SetString(DevReg::DeviceUserID, m_config.userID);
            SetString(DevReg::SensorDescription, m.description);
            SetString(DevReg::DeviceFirmwareVersion, FirmwareVersion(m_config.serial));
            SetInt(DevReg::SensorWidth, m_config.sensorWidth);
            SetInt(DevReg::SensorHeight, m_config.sensorHeight);
            SetInt(DevReg::DeviceSensorChroma, ChromaEntry(m.chroma));
            SetInt(DevReg::PixelFormat, m.formats[0]);
            // Width and height start at the full sensor size, and UpdateDerived then clips them to
            // the increment grid.
            SetInt(DevReg::Width, m_config.sensorWidth);
            SetInt(DevReg::Height, m_config.sensorHeight);
            SetInt(DevReg::DeviceTLType, m_at.usb ? DeviceTLType_USB3Vision : DeviceTLType_GigEVision);
            SetInt(DevReg::DeviceStreamChannelCount, m.streams);
            SetInt(DevReg::DeviceLinkSpeed, m_at.usb ? 625000000 : 125000000);
            SetInt(DevReg::DeviceMaxThroughput, m_at.usb ? 400000000 : 118000000);
            SetInt(DevReg::U3VCurrentSpeed, U3VCurrentSpeed_SuperSpeed);
            // Writes the GigE address registers only for network attachments; USB cameras keep the
            // table defaults.
            if (!m_at.usb)
            {
                SetInt(DevReg::GevCurrentIPAddress, m_at.ip);
                SetInt(DevReg::GevCurrentSubnetMask, m_at.mask);
                SetInt(DevReg::GevCurrentDefaultGateway, m_at.gateway);
                SetInt(DevReg::GevPersistentIPAddress, m_at.ip);
                SetInt(DevReg::GevPersistentSubnetMask, m_at.mask);
                SetInt(DevReg::GevPersistentDefaultGateway, m_at.gateway);
                SetInt(DevReg::GevMACAddress, static_cast<int64_t>(m_at.mac));
                SetInt(DevReg::GevCurrentIPConfigurationPersistentIP, 1);
            }
            SetInt(DevReg::DeviceStreamChannelPacketSize, m_at.usb ? 1024 : 1500);
            // Resets both the uptime origin and the timestamp zero. TimestampReset later moves
            // only m_clockZero, so uptime keeps counting from power-on.
            m_powerOn = m_clockZero = std::chrono::steady_clock::now();
            UpdateDerived();
        }

        // Nanoseconds since m_clockZero on the monotonic steady clock, so wall-clock changes do
        // not move the timestamp.
        uint64_t Firmware::ClockNs() const
        {
            return static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_clockZero).count());
        }

        // Reads TriggerMode in the bank of the given TriggerSelector entry, so each selector has
        // its own mode and source.
        bool Firmware::TriggerEnabled(int selector) const
        {
            return GetBankedInt(DevReg::TriggerSelector, selector, DevReg::TriggerMode) == TriggerMode_On;
        }

        bool Firmware::TriggerOn(int selector, int source) const
        {
            return TriggerEnabled(selector) &&
                   GetBankedInt(DevReg::TriggerSelector, selector, DevReg::TriggerSource) == source;
        }

        // Recomputes the geometry, pixel and rate registers from the current settings. It runs
        // after every write, so Validate checks the next write against current limits. Example: a
        // 1936x1216 sensor with 2x horizontal and vertical binning, no decimation, wInc 4 and hInc
        // 1 gives gridW 968 and gridH 608. A stored Width of 1000 is then clipped to 968, and
        // OffsetX is clamped to gridW - w = 0.
        void Firmware::UpdateDerived()
        {
            std::lock_guard<std::recursive_mutex> lock(Mutex());
            const ModelInfo &m = *m_config.model;
            // Width steps by 4. Height steps by 2 for Bayer models and the model keyed
            // "polarized", and by 1 otherwise.
            const int64_t wInc = 4, hInc = (m.bayer || std::string(m.key) == "polarized") ? 2 : 1;
            SetInt(DevReg::Width_Inc, wInc);
            SetInt(DevReg::Height_Inc, hInc);
            SetInt(DevReg::Binning_Max, m.binningMax);
            // Binning and decimation values below 1 are treated as 1, so the divisions below never
            // divide by zero.
            int64_t bh = std::max<int64_t>(1, GetInt(DevReg::BinningHorizontal));
            int64_t bv = std::max<int64_t>(1, GetInt(DevReg::BinningVertical));
            int64_t dh = std::max<int64_t>(1, GetInt(DevReg::DecimationHorizontal));
            int64_t dv = std::max<int64_t>(1, GetInt(DevReg::DecimationVertical));
            // The usable grid is the sensor size divided by binning times decimation, rounded down
            // to the increment, and never smaller than one increment.
            int64_t gridW = std::max<int64_t>(wInc, m_config.sensorWidth / (bh * dh) / wInc * wInc);
            int64_t gridH = std::max<int64_t>(hInc, m_config.sensorHeight / (bv * dv) / hInc * hInc);
            int64_t w = std::min(std::max(GetInt(DevReg::Width), wInc), gridW);
            int64_t h = std::min(std::max(GetInt(DevReg::Height), hInc), gridH);
            // The offset is clamped so the region stays on the grid, then rounded down to the
            // increment.
            int64_t ox = std::min(std::max<int64_t>(GetInt(DevReg::OffsetX), 0), gridW - w) / wInc * wInc;
            int64_t oy = std::min(std::max<int64_t>(GetInt(DevReg::OffsetY), 0), gridH - h) / hInc * hInc;
            SetInt(DevReg::WidthMax, gridW);
            SetInt(DevReg::HeightMax, gridH);
            SetInt(DevReg::Width, w);
            SetInt(DevReg::Height, h);
            SetInt(DevReg::OffsetX, ox);
            SetInt(DevReg::OffsetY, oy);
            // Width_Max depends on the current offset and OffsetX_Max on the current width, so
            // each value of a pair limits the other.
            SetInt(DevReg::Width_Max, gridW - ox);
            SetInt(DevReg::Height_Max, gridH - oy);
            SetInt(DevReg::OffsetX_Max, gridW - w);
            SetInt(DevReg::OffsetY_Max, gridH - h);
            const emu::PixelFormatInfo *f = emu::FindPixelFormat(static_cast<int>(GetInt(DevReg::PixelFormat)));
            // A pixel format code the table lacks leaves the payload, pixel size, filter and range
            // registers as they were.
            if (f)
            {
                // PayloadSize is RowBytes for the width times the height. SetUserBuffers sizes
                // user buffers from it.
                SetInt(DevReg::PayloadSize, static_cast<int64_t>(RowBytes(*f, static_cast<unsigned>(w)) * h));
                SetInt(DevReg::PixelSize, PixelSizeEntry(f->bpp));
                SetInt(DevReg::PixelColorFilter, ColorFilterEntry(*f));
                SetInt(DevReg::PixelDynamicRangeMin, 0);
                // The maximum is 2^cbits - 1, with cbits capped at 32 so the shift fits in
                // int64_t; for example, 12 bits gives 4095.
                SetInt(DevReg::PixelDynamicRangeMax, (int64_t(1) << std::min(f->cbits, 32u)) - 1);
            }
            // Software trigger counts as available only while the selected trigger is on with
            // Software as its source.
            int sel = static_cast<int>(GetInt(DevReg::TriggerSelector));
            SetInt(DevReg::TriggerSoftware_Avail, TriggerOn(sel, TriggerSource_Software) ? 1 : 0);
            SetInt(DevReg::AcquisitionFrameCount_Avail, GetInt(DevReg::AcquisitionMode) == AcquisitionMode_MultiFrame);
            SetInt(DevReg::ExposureTime_Locked, GetInt(DevReg::ExposureAuto) == ExposureAuto_Continuous);
            SetInt(DevReg::Gain_Locked, GetInt(DevReg::GainAuto) == GainAuto_Continuous);
            // Exposures under 1 us count as 1. Without a limit the rate is 1e6 / exposure in us,
            // capped at 2000. For example, 10000 us gives 100 fps; an enabled AcquisitionFrameRate
            // of 30 then gives 30, while 200 stays at 100.
            double exposure = std::max(1.0, GetFloat(DevReg::ExposureTime));
            double fastest = std::min(2000.0, 1e6 / exposure);
            double rate = GetBool(DevReg::AcquisitionFrameRateEnable)
                              ? std::min(GetFloat(DevReg::AcquisitionFrameRate), fastest)
                              : fastest;
            SetFloat(DevReg::AcquisitionResultingFrameRate, rate);
        }

        // Copies, under the register lock, everything a stream needs to produce frames into one
        // value. BeginAcquisition takes one snapshot per stream, so every frame of a run uses one
        // consistent set of settings.
        FrameSettings Firmware::Snapshot(unsigned stream)
        {
            std::lock_guard<std::recursive_mutex> lock(Mutex());
            FrameSettings s;
            s.width = static_cast<unsigned>(GetInt(DevReg::Width));
            s.height = static_cast<unsigned>(GetInt(DevReg::Height));
            s.offsetX = static_cast<unsigned>(GetInt(DevReg::OffsetX));
            s.offsetY = static_cast<unsigned>(GetInt(DevReg::OffsetY));
            s.binH = static_cast<unsigned>(GetInt(DevReg::BinningHorizontal));
            s.binV = static_cast<unsigned>(GetInt(DevReg::BinningVertical));
            s.decH = static_cast<unsigned>(GetInt(DevReg::DecimationHorizontal));
            s.decV = static_cast<unsigned>(GetInt(DevReg::DecimationVertical));
            s.sumH = GetInt(DevReg::BinningHorizontalMode) == BinningHorizontalMode_Sum;
            s.sumV = GetInt(DevReg::BinningVerticalMode) == BinningVerticalMode_Sum;
            s.reverseX = GetBool(DevReg::ReverseX);
            s.reverseY = GetBool(DevReg::ReverseY);
            s.format = emu::FindPixelFormat(static_cast<int>(GetInt(DevReg::PixelFormat)));
            s.stride = s.format ? RowBytes(*s.format, s.width) : 0;
            s.payload = s.stride * s.height;
            s.testPattern = static_cast<int>(GetInt(DevReg::TestPattern));
            s.exposureUs = GetFloat(DevReg::ExposureTime);
            // Scale is 65536 at 10000 us and 0 dB. It grows linearly with exposure and is
            // multiplied by 10^(gain/20); for example, 5000 us and 6 dB give about 32768 * 1.995 =
            // 65380. The result is rounded and clamped to [0, 2^31].
            double k = 65536.0 * (s.exposureUs / 10000.0) * std::pow(10.0, GetFloat(DevReg::Gain) / 20.0);
            s.scale = static_cast<int64_t>(std::min(2147483648.0, std::max(0.0, static_cast<double>(std::llround(k)))));
            s.stream = stream;
            s.rateEnabled = GetBool(DevReg::AcquisitionFrameRateEnable);
            s.rate = GetFloat(DevReg::AcquisitionFrameRate);
            s.extraDelayUs = GetInt(DevReg::EmuFrameDelay);
            s.acquisitionMode = static_cast<int>(GetInt(DevReg::AcquisitionMode));
            // Frame counts and bursts below 1 count as 1.
            s.frameCount = std::max<int64_t>(1, GetInt(DevReg::AcquisitionFrameCount));
            s.frameTrigger = TriggerEnabled(TriggerSelector_FrameStart) || TriggerEnabled(TriggerSelector_FrameBurstStart);
            s.startTrigger = TriggerEnabled(TriggerSelector_AcquisitionStart);
            s.burst = std::max<int64_t>(1, GetInt(DevReg::AcquisitionBurstFrameCount));
            s.incompleteInterval = GetInt(DevReg::EmuIncompleteFrameInterval);
            s.chunkMode = GetBool(DevReg::ChunkModeActive);
            // Sets one bit per ChunkSelector entry that is enabled. Entries from 64 up do not fit
            // the 64-bit mask and are skipped.
            for (int e = 0; e < NUM_CHUNKSELECTOR && e < 64; ++e)
                if (GetBankedInt(DevReg::ChunkSelector, e, DevReg::ChunkEnable))
                    s.chunkEnabled |= uint64_t(1) << e;
            s.inference = m_config.model->inference;
            s.gain = GetFloat(DevReg::Gain);
            s.blackLevel = GetFloat(DevReg::BlackLevel);
            s.lineStatusAll = GetInt(DevReg::LineStatusAll);
            s.counterValue = GetInt(DevReg::CounterValue);
            s.sequencerSetActive = GetInt(DevReg::SequencerSetActive);
            const uint64_t scan3d[8] = {DevReg::Scan3dCoordinateScale, DevReg::Scan3dCoordinateOffset,
                                        DevReg::Scan3dInvalidDataFlag, DevReg::Scan3dInvalidDataValue,
                                        DevReg::Scan3dAxisMin, DevReg::Scan3dAxisMax,
                                        DevReg::Scan3dTransformValue, DevReg::Scan3dCoordinateReferenceValue};
            // Index 2, Scan3dInvalidDataFlag, is read with GetInt and widened to double. The other
            // seven are float registers.
            for (int k = 0; k < 8; ++k)
                s.scan3d[k] = k == 2 ? static_cast<double>(GetInt(scan3d[k])) : GetFloat(scan3d[k]);
            return s;
        }

        // Refreshes live registers just before they are read: the timestamp from ClockNs, uptime
        // in whole seconds since PowerOn, and acquisition status from the core's Acquiring flag.
        void Firmware::BeforeRead(const RegInfo &r)
        {
            if (r.address == DevReg::Timestamp)
                SetInt(r.address, static_cast<int64_t>(ClockNs()));
            else if (r.address == DevReg::DeviceUptime)
                SetInt(r.address, std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_powerOn).count());
            else if (r.address == DevReg::AcquisitionStatus)
                SetInt(r.address, m_core.Acquiring() ? 1 : 0);
        }

        // Runs the base type and size checks first, then checks the value against the limits
        // UpdateDerived last stored.
        void Firmware::Validate(const RegInfo &r, const uint8_t *bytes)
        {
            RegisterDevice::Validate(r, bytes);
            const int64_t v = IntOf(r, bytes);
            const uint64_t a = r.address;
            // The value must lie in [lo, hi] and, when inc is above 1, be a multiple of inc.
            auto check = [&](int64_t lo, int64_t hi, int64_t inc) {
                if (v < lo || v > hi || (inc > 1 && v % inc != 0))
                    OutOfRange(r, v, lo, hi, inc);
            };
            // For example, with Width_Inc 4 and Width_Max 968, a Width of 966 fails the step and
            // 972 fails the maximum. Binning and decimation in both directions share the one
            // Binning_Max limit. A pixel format must be one of the model's formats.
            if (a == DevReg::Width)
                check(GetInt(DevReg::Width_Inc), GetInt(DevReg::Width_Max), GetInt(DevReg::Width_Inc));
            else if (a == DevReg::Height)
                check(GetInt(DevReg::Height_Inc), GetInt(DevReg::Height_Max), GetInt(DevReg::Height_Inc));
            else if (a == DevReg::OffsetX)
                check(0, GetInt(DevReg::OffsetX_Max), GetInt(DevReg::Width_Inc));
            else if (a == DevReg::OffsetY)
                check(0, GetInt(DevReg::OffsetY_Max), GetInt(DevReg::Height_Inc));
            else if (a == DevReg::BinningHorizontal || a == DevReg::BinningVertical ||
                     a == DevReg::DecimationHorizontal || a == DevReg::DecimationVertical)
                check(1, GetInt(DevReg::Binning_Max), 1);
            else if (a == DevReg::PixelFormat)
            {
                const ModelInfo &m = *m_config.model;
                if (std::find(m.formats, m.formats + m.formatCount, static_cast<PixelFormatEnums>(v)) ==
                    m.formats + m.formatCount)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_OUT_OF_RANGE,
                               ("Pixel format " + std::to_string(v) + " is not supported by the " + m.modelName).c_str());
            }
            else if ((a == DevReg::DeviceReset || a == DevReg::FactoryReset || a == DevReg::UserSetLoad) && v &&
                     GetInt(DevReg::TLParamsLocked))
                CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS, (std::string(r.name) + " is not allowed while streaming").c_str());
            else if (a == DevReg::UserSetSave && v && GetInt(DevReg::UserSetSelector) == UserSetSelector_Default)
                CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS, "The Default user set is read-only");
        }

        void Firmware::AfterWrite(const RegInfo &r, Actions &actions)
        {
            // Command registers (kind 'c') read back as 0 at once. Their work is queued in actions
            // rather than called on the core from inside the register write.
            if (r.kind == 'c')
            {
                bool execute = GetInt(r.address) != 0;
                SetInt(r.address, 0); // commands complete at once
                if (execute)
                    Command(r.address, actions);
            }
            else if (r.address == DevReg::ExposureAuto && GetInt(r.address) != ExposureAuto_Off)
            {
                // Auto modes act at once: exposure jumps to 10000 us, and gain below goes to 0 dB.
                // Once then falls back to Off; Continuous stays on and sets the matching _Locked
                // register in UpdateDerived.
                SetFloat(DevReg::ExposureTime, 10000.0); // the emulated scene's ideal exposure
                if (GetInt(r.address) == ExposureAuto_Once)
                    SetInt(r.address, ExposureAuto_Off);
            }
            else if (r.address == DevReg::GainAuto && GetInt(r.address) != GainAuto_Off)
            {
                SetFloat(DevReg::Gain, 0.0);
                if (GetInt(r.address) == GainAuto_Once)
                    SetInt(r.address, GainAuto_Off);
            }
            // Every write, command or not, recomputes the derived registers and queues
            // WakeStreams.
            UpdateDerived();
            CameraCore *core = &m_core;
            actions.push_back([core] { core->WakeStreams(); });
        }

        // Queues acquisition and trigger commands as actions that call the core. Timestamp, reset
        // and user set commands act on the registers directly, inside the write.
        void Firmware::Command(uint64_t a, Actions &actions)
        {
            CameraCore *core = &m_core;
            if (a == DevReg::AcquisitionStart)
                actions.push_back([core] { core->DeviceStart(); });
            else if (a == DevReg::AcquisitionStop || a == DevReg::AcquisitionAbort)
                actions.push_back([core] { core->DeviceStop(); });
            else if (a == DevReg::TriggerSoftware)
            {
                // The trigger selector is read now, when the command is written, not when the
                // action runs.
                int sel = static_cast<int>(GetInt(DevReg::TriggerSelector));
                actions.push_back([core, sel] { core->Fire(sel); });
            }
            else if (a == DevReg::TimestampLatch)
                SetInt(DevReg::TimestampLatchValue, static_cast<int64_t>(ClockNs()));
            else if (a == DevReg::TimestampReset)
                m_clockZero = std::chrono::steady_clock::now();
            else if (a == DevReg::DeviceReset || a == DevReg::FactoryReset)
                PowerOn();
            else if (a == DevReg::UserSetSave || a == DevReg::UserSetLoad)
            {
                int64_t sel = GetInt(DevReg::UserSetSelector);
                // UserSet1 and UserSet0 each have a slot. Any other selector, such as Default,
                // gets none.
                std::vector<uint8_t> *slot = sel == UserSetSelector_UserSet1 ? &m_userSets[0]
                                             : sel == UserSetSelector_UserSet0 ? &m_userSets[1]
                                                                               : nullptr;
                // a user set holds the writable settings, not identity, status or commands
                auto settable = [](const RegInfo &r) {
                    return !r.readOnly && r.kind != 'c' && r.kind != 's' && r.kind != 'r' &&
                           std::string(r.name) != "TLParamsLocked" && std::string(r.name) != "UserSetSelector";
                };
                // Save stores each settable register as 8 raw bytes from GetInt in table order, so
                // a float register is kept as its bit pattern. Saving with no slot does nothing,
                // and Validate already refuses Default.
                if (a == DevReg::UserSetSave && slot)
                {
                    slot->clear();
                    for (size_t i = 0; i < m_count; ++i)
                        if (settable(m_table[i]))
                        {
                            int64_t v = GetInt(m_table[i].address);
                            const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
                            slot->insert(slot->end(), p, p + 8);
                        }
                }
                else if (a == DevReg::UserSetLoad)
                {
                    // Load walks the table in the same order. Each settable register takes its
                    // table default, the double's bits for floats, unless the slot holds 8 bytes
                    // at that position. A short, empty or missing slot therefore restores defaults
                    // for the remaining registers.
                    size_t off = 0;
                    for (size_t i = 0; i < m_count; ++i)
                    {
                        const RegInfo &r = m_table[i];
                        if (!settable(r))
                            continue;
                        int64_t v = r.i;
                        if (r.kind == 'f')
                            std::memcpy(&v, &r.d, 8);
                        if (slot && off + 8 <= slot->size())
                            std::memcpy(&v, slot->data() + off, 8);
                        off += 8;
                        SetInt(r.address, v);
                    }
                    // A loaded pixel format that the model lacks falls back to the model's first
                    // format.
                    const ModelInfo &m = *m_config.model;
                    if (std::find(m.formats, m.formats + m.formatCount,
                                  static_cast<PixelFormatEnums>(GetInt(DevReg::PixelFormat))) == m.formats + m.formatCount)
                        SetInt(DevReg::PixelFormat, m.formats[0]);
                    // Loading Default, which has no slot, also sets the image size to the full
                    // sensor.
                    if (!slot)
                    {
                        SetInt(DevReg::Width, m_config.sensorWidth);
                        SetInt(DevReg::Height, m_config.sensorHeight);
                    }
                }
            }
        }

        // ================================================================== camera core
        CameraCore::CameraCore(const CameraConfig &config, const Attachment &at) : m_config(config), m_at(at)
        {
            // Built first, and its constructor runs PowerOn, which calls DeviceID on this core;
            // that needs only m_config, which is already set.
            m_fw.reset(new Firmware(*this, config, at));
            // A model that reports zero streams still gets one.
            const unsigned streams = std::max(1u, config.model->streams);
            m_tlDevice.reset(new TLModule(TLDeviceReg::kTable, TLDeviceReg::kCount, TLDeviceRegBanks::kBanks,
                                          sizeof(TLDeviceRegBanks::kBanks) / sizeof(TLDeviceRegBanks::kBanks[0]),
                                          "tl_device", DeviceID() + "_TL"));
            TLModule &d = *m_tlDevice;
            d.SetString(TLDeviceReg::DeviceID, DeviceID());
            d.SetString(TLDeviceReg::DeviceSerialNumber, config.serial);
            d.SetString(TLDeviceReg::DeviceVendorName, "Corvantis");
            d.SetString(TLDeviceReg::DeviceModelName, config.model->modelName);
            d.SetString(TLDeviceReg::DeviceVersion, "1.0");
            d.SetString(TLDeviceReg::DeviceDisplayName,
                        std::string("Corvantis ") + config.model->modelName + " (" + config.serial + ")");
            d.SetString(TLDeviceReg::DeviceDriverVersion, "4.2.0.46");
            d.SetInt(TLDeviceReg::DeviceType, at.usb ? DeviceType_USB3Vision : DeviceType_GigEVision);
            d.SetInt(TLDeviceReg::DeviceLinkSpeed, at.usb ? 625000000 : 125000000);
            d.SetInt(TLDeviceReg::GenICamXMLLocation, GenICamXMLLocation_Device);
            d.SetInt(TLDeviceReg::GUIXMLLocation, GUIXMLLocation_Device);
            d.SetInt(TLDeviceReg::DeviceEndianessMechanism, DeviceEndianessMechanism_Standard);
            d.SetString(TLDeviceReg::DeviceInstanceId, at.interfaceID + "/" + config.serial);
            d.SetString(TLDeviceReg::DeviceLocation, at.interfaceID);
            d.SetString(TLDeviceReg::DevicePortId, std::to_string(at.position));
            d.SetString(TLDeviceReg::StreamID, "Stream0");
            // StreamSelector_Max is the last valid index, one less than the stream count.
            d.SetInt(TLDeviceReg::StreamSelector_Max, streams - 1);
            if (at.usb)
            {
                d.SetInt(TLDeviceReg::DeviceCurrentSpeed, DeviceCurrentSpeed_SuperSpeed);
                d.SetInt(TLDeviceReg::DeviceU3VProtocol, 1);
            }
            else
            {
                d.SetInt(TLDeviceReg::GevDeviceIPAddress, at.ip);
                d.SetInt(TLDeviceReg::GevDeviceSubnetMask, at.mask);
                d.SetInt(TLDeviceReg::GevDeviceGateway, at.gateway);
                d.SetInt(TLDeviceReg::GevDeviceMACAddress, static_cast<int64_t>(at.mac));
                d.SetInt(TLDeviceReg::GevVersionMajor, 2);
                d.SetInt(TLDeviceReg::GevVersionMinor, 0);
                d.SetInt(TLDeviceReg::GevDevicePort, 3956);
            }
            for (unsigned i = 0; i < streams; ++i)
            {
                std::string sid = "Stream" + std::to_string(i);
                // Each stream ID is copied into a zero-filled 64-byte buffer, cut to 63 characters
                // so it stays zero-terminated, then written to that stream's bank.
                char id[64] = {};
                std::strncpy(id, sid.c_str(), sizeof(id) - 1);
                d.SetBanked(TLDeviceReg::StreamSelector, i, TLDeviceReg::StreamID, id);
            }
            // Runs before a TL device register is read and fills live values: access status and
            // control-channel privilege follow m_initialized, and the user ID mirrors the firmware
            // register.
            d.onRead = [this](const RegInfo &r) {
                if (r.address == TLDeviceReg::DeviceAccessStatus)
                    m_tlDevice->SetInt(r.address, m_initialized ? DeviceAccessStatus_OpenReadWrite : DeviceAccessStatus_ReadWrite);
                else if (r.address == TLDeviceReg::DeviceUserID)
                    m_tlDevice->SetString(r.address, m_fw->GetString(DevReg::DeviceUserID));
                else if (r.address == TLDeviceReg::GevCCP)
                    m_tlDevice->SetInt(r.address, m_initialized ? GevCCP_EnumEntry_GevCCP_ExclusiveAccess
                                                                : GevCCP_EnumEntry_GevCCP_OpenAccess);
            };
            // A device reset is queued, and when the action runs it powers the firmware on only if
            // the core is not streaming at that moment.
            d.onWrite = [this](const RegInfo &r, Actions &actions) {
                if (r.address == TLDeviceReg::DeviceReset)
                    actions.push_back([this] {
                        if (!m_streaming)
                            m_fw->PowerOn();
                    });
                else if (r.address == TLDeviceReg::GevDeviceDiscoverMaximumPacketSize)
                    m_tlDevice->SetInt(TLDeviceReg::GevDeviceMaximumPacketSize, m_at.usb ? 1024 : 9000);
                else if (r.address == TLDeviceReg::GevDeviceForceIP)
                {
                    // ForceIP copies the force address into both the TL and firmware registers,
                    // and the mask only when it is non-zero. Address 0 or a USB attachment changes
                    // nothing.
                    int64_t ip = m_tlDevice->GetInt(TLDeviceReg::GevDeviceForceIPAddress);
                    if (ip && !m_at.usb)
                    {
                        m_tlDevice->SetInt(TLDeviceReg::GevDeviceIPAddress, ip);
                        m_fw->SetInt(DevReg::GevCurrentIPAddress, ip);
                        int64_t mask = m_tlDevice->GetInt(TLDeviceReg::GevDeviceForceSubnetMask);
                        if (mask)
                        {
                            m_tlDevice->SetInt(TLDeviceReg::GevDeviceSubnetMask, mask);
                            m_fw->SetInt(DevReg::GevCurrentSubnetMask, mask);
                        }
                    }
                }
            };
            for (unsigned i = 0; i < streams; ++i)
            {
                // Each TL stream module's hooks capture raw pointers to the module and its Stream.
                // This core owns both, in m_tlStreams and m_streams, for as long as the hooks
                // exist.
                std::unique_ptr<TLModule> tl(new TLModule(TLStreamReg::kTable, TLStreamReg::kCount, nullptr, 0, "tl_stream",
                                                          DeviceID() + "_Stream" + std::to_string(i)));
                tl->SetString(TLStreamReg::StreamID, "Stream" + std::to_string(i));
                tl->SetInt(TLStreamReg::StreamType, at.usb ? StreamType_USB3Vision : StreamType_GigEVision);
                tl->SetInt(TLStreamReg::StreamBufferCountResult, tl->GetInt(TLStreamReg::StreamBufferCountManual));
                tl->SetInt(TLStreamReg::StreamAnnounceBufferMinimum, 1);
                tl->SetInt(TLStreamReg::StreamChunkCountMaximum, 32);
                m_streams.push_back(std::make_shared<Stream>(*this, i));
                TLModule *t = tl.get();
                Stream *st = m_streams.back().get();
                // Counter registers are filled from the Stream's counters on each read. v stays -1
                // for every other register, which then keeps its stored value.
                tl->onRead = [t, st](const RegInfo &r) {
                    const StreamCounters c = st->Counters();
                    const uint64_t a = r.address;
                    int64_t v = -1;
                    if (a == TLStreamReg::StreamStartedFrameCount) v = c.started;
                    else if (a == TLStreamReg::StreamDeliveredFrameCount) v = c.delivered;
                    else if (a == TLStreamReg::StreamReceivedFrameCount) v = c.received;
                    else if (a == TLStreamReg::StreamIncompleteFrameCount) v = c.incomplete;
                    else if (a == TLStreamReg::StreamLostFrameCount) v = c.lost;
                    else if (a == TLStreamReg::StreamDroppedFrameCount) v = c.dropped;
                    else if (a == TLStreamReg::StreamAnnouncedBufferCount) v = c.announced;
                    else if (a == TLStreamReg::StreamInputBufferCount) v = c.input;
                    else if (a == TLStreamReg::StreamOutputBufferCount) v = c.output;
                    else if (a == TLStreamReg::StreamIsGrabbing) v = c.grabbing;
                    else if (a == TLStreamReg::StreamBufferCountResult) v = t->GetInt(TLStreamReg::StreamBufferCountManual);
                    if (v >= 0)
                        t->SetInt(a, v);
                };
                // A write to StreamBufferHandlingMode passes the new mode to the Stream at once,
                // even during acquisition.
                tl->onWrite = [t, st](const RegInfo &r, Actions &) {
                    if (r.address == TLStreamReg::StreamBufferHandlingMode)
                        st->SetHandlingMode(static_cast<int>(t->GetInt(r.address)));
                };
                m_tlStreams.push_back(std::move(tl));
            }
            // One done flag per stream, used by StreamDone.
            m_streamDone.assign(streams, false);
        }

        // Stops the streams before the event layer forgets the camera.
        CameraCore::~CameraCore()
        {
            for (auto &s : m_streams)
                s->Stop();
            Events::ForgetCamera(*this);
        }

        // Joins model name and serial with '-'. The same ID also names the TL modules and the
        // loaded node map.
        std::string CameraCore::DeviceID() const { return std::string(m_config.model->modelName) + "-" + m_config.serial; }

        // Throws INVALID_INDEX, with the stream count in the message, for an index past the end.
        TLModule &CameraCore::TLStream(uint64_t index)
        {
            if (index >= m_tlStreams.size())
                CORV_THROW(CORVANTIS_ERR_INVALID_INDEX, ("The camera has no stream " + std::to_string(index) + " (it has " +
                                                         std::to_string(m_tlStreams.size()) + ")")
                                                            .c_str());
            return *m_tlStreams[index];
        }

        Stream &CameraCore::StreamAt(uint64_t index) const
        {
            if (index >= m_streams.size())
                CORV_THROW(CORVANTIS_ERR_INVALID_INDEX, ("The camera has no stream " + std::to_string(index) + " (it has " +
                                                         std::to_string(m_streams.size()) + ")")
                                                            .c_str());
            return *m_streams[index];
        }

        // Returns a camera that was found again to its power-on state. Registers, TL stream buffer
        // settings, buffer ownership, user buffers and the handler lists are all reset, and
        // clearing the unplugged flag lets Init work again.
        void CameraCore::Rediscovered()
        {
            std::lock_guard<std::mutex> lock(m_state);
            m_fw->PowerOn();
            for (auto &tl : m_tlStreams)
                for (uint64_t a : {TLStreamReg::StreamBufferCountManual, TLStreamReg::StreamBufferHandlingMode,
                                   TLStreamReg::StreamBufferCountMode})
                    tl->SetInt(a, tl->Info(a)->i);
            ownership = CORVANTIS_BUFFER_OWNERSHIP_SYSTEM;
            userBuffers.clear();
            userBufferSize = 0;
            handlers.clear();
            imageHandlers.clear();
            m_unplugged = false;
        }

        // Refused after Unplug until Rediscovered is called. A second Init returns with no change.
        // The node map is loaded only once and kept across DeInit.
        void CameraCore::Init()
        {
            std::lock_guard<std::mutex> lock(m_state);
            if (m_unplugged)
                CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, ("Camera " + DeviceID() + " was removed").c_str());
            if (m_initialized)
                return;
            if (!m_fw->HasMap())
                m_fw->LoadMap(CameraXml(*m_config.model), DeviceID().c_str());
            m_fw->SetOpen(true);
            m_initialized = true;
        }

        // Marks the camera removed before stopping acquisition, so Init fails from here on. Errors
        // from EndAcquisition are swallowed so the close below still happens.
        void CameraCore::Unplug()
        {
            m_unplugged = true;
            if (m_streaming)
            {
                try
                {
                    EndAcquisition();
                }
                catch (...)
                {
                }
            }
            // The lock is taken only after EndAcquisition, because EndAcquisition locks m_state
            // itself.
            std::lock_guard<std::mutex> lock(m_state);
            m_fw->SetOpen(false);
            m_initialized = false;
        }

        void CameraCore::DeInit()
        {
            {
                std::lock_guard<std::mutex> lock(m_state);
                if (!m_initialized)
                    return;
                // Checks for registered handlers before stopping acquisition, so a refused DeInit
                // leaves streaming as it was.
                if (!handlers.empty() || !imageHandlers.empty())
                    CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                               "Event handlers are still registered on the camera: unregister them before DeInit");
            }
            // m_state is released before this call because EndAcquisition locks it itself.
            if (m_streaming)
                EndAcquisition();
            std::lock_guard<std::mutex> lock(m_state);
            m_fw->SetOpen(false);
            m_initialized = false;
        }

        // Order of steps: check state, start every host stream, lock the parameters, mark the
        // camera streaming, start the device, then tell the event layer.
        void CameraCore::BeginAcquisition()
        {
            std::lock_guard<std::mutex> lock(m_state);
            if (!m_initialized)
                CORV_THROW(CORVANTIS_ERR_NOT_INITIALIZED, "The camera is not initialized: call Init first");
            if (m_streaming)
                CORV_THROW(CORVANTIS_ERR_BUSY, "The camera is already acquiring images");
            // USER ownership needs user buffers set first.
            if (ownership == CORVANTIS_BUFFER_OWNERSHIP_USER && userBuffers.empty())
                CORV_THROW(CORVANTIS_ERR_INVALID_BUFFER,
                           "Buffer ownership is USER but no user buffers were given (SetUserBuffers)");
            size_t started = 0;
            try
            {
                for (size_t i = 0; i < m_streams.size(); ++i)
                {
                    TLModule &tl = *m_tlStreams[i];
                    FrameSettings s = m_fw->Snapshot(static_cast<unsigned>(i));
                    // Each stream's buffer count comes from its TL StreamBufferCountManual, at
                    // least 1.
                    size_t count = static_cast<size_t>(std::max<int64_t>(1, tl.GetInt(TLStreamReg::StreamBufferCountManual)));
                    int mode = static_cast<int>(tl.GetInt(TLStreamReg::StreamBufferHandlingMode));
                    // User buffers go to stream 0 only; every other stream gets an empty buffer
                    // list and no size.
                    bool user = i == 0 && ownership == CORVANTIS_BUFFER_OWNERSHIP_USER;
                    m_streams[i]->Start(s, count, mode, user ? userBuffers : std::vector<void *>(),
                                        user ? userBufferSize : 0);
                    tl.SetInt(TLStreamReg::StreamIsGrabbing, 1);
                    ++started;
                }
            }
            catch (...)
            {
                // If a stream fails to start, the ones already started are stopped again and the
                // error passes on, so no lock or streaming flag has been set yet.
                for (size_t i = 0; i < started; ++i)
                {
                    m_streams[i]->Stop();
                    m_tlStreams[i]->SetInt(TLStreamReg::StreamIsGrabbing, 0);
                }
                throw;
            }
            // TLParamsLocked makes Validate refuse resets and user set loads until EndAcquisition
            // clears it.
            m_fw->SetInt(DevReg::TLParamsLocked, 1);
            m_streaming = true;
            DeviceStart();
            Events::AcquisitionStarted(*this);
        }

        void CameraCore::EndAcquisition()
        {
            {
                std::lock_guard<std::mutex> lock(m_state);
                if (!m_streaming)
                    CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "The camera is not acquiring images");
                // Stops the device before the streams, all under m_state. UpdateDerived then
                // recomputes the derived registers once the parameter lock is off.
                DeviceStop();
                for (size_t i = 0; i < m_streams.size(); ++i)
                {
                    m_streams[i]->Stop();
                    m_tlStreams[i]->SetInt(TLStreamReg::StreamIsGrabbing, 0);
                }
                m_fw->SetInt(DevReg::TLParamsLocked, 0);
                m_fw->UpdateDerived();
                m_streaming = false;
            }
            LogInfo("Corvantis.Camera", "Camera " + DeviceID() + ": acquisition stopped");
            // deliveries still running end before EndAcquisition returns (not under m_state:
            // a handler may call the camera)
            Events::AcquisitionStopped(*this);
        }

        // Clears every stream's done flag and bumps the epoch under m_doneMutex, so StreamDone
        // calls tagged with an earlier epoch are ignored, then wakes the streams.
        void CameraCore::DeviceStart()
        {
            {
                std::lock_guard<std::mutex> lock(m_doneMutex);
                std::fill(m_streamDone.begin(), m_streamDone.end(), false);
                ++m_epoch;
                m_acquiring = true;
            }
            WakeStreams();
        }

        // Only clears the flag and wakes the streams; EndAcquisition stops the streams themselves.
        void CameraCore::DeviceStop()
        {
            m_acquiring = false;
            WakeStreams();
        }

        // Records that one stream has finished for this epoch. Once every stream has, the device
        // counts as no longer acquiring. A stale epoch or an out-of-range stream number is
        // ignored.
        void CameraCore::StreamDone(unsigned stream, uint64_t epoch)
        {
            std::lock_guard<std::mutex> lock(m_doneMutex);
            if (epoch != m_epoch || stream >= m_streamDone.size())
                return;
            m_streamDone[stream] = true;
            if (std::all_of(m_streamDone.begin(), m_streamDone.end(), [](bool b) { return b; }))
                m_acquiring = false;
        }

        void CameraCore::WakeStreams()
        {
            for (auto &s : m_streams)
                s->Wake();
        }

        // AcquisitionStart triggers start every stream. FrameBurstStart asks each stream for
        // AcquisitionBurstFrameCount frames, at least 1. Any other selector asks each stream for
        // one frame.
        void CameraCore::Fire(int selector)
        {
            if (selector == TriggerSelector_AcquisitionStart)
                for (auto &s : m_streams)
                    s->TriggerStart();
            else if (selector == TriggerSelector_FrameBurstStart)
            {
                int64_t burst = std::max<int64_t>(1, m_fw->GetInt(DevReg::AcquisitionBurstFrameCount));
                for (auto &s : m_streams)
                    s->Trigger(burst);
            }
            else
                for (auto &s : m_streams)
                    s->Trigger(1);
        }

        // A signal fires, in this order, each of the three selectors whose trigger is on with that
        // source, so one signal can both start acquisition and request a frame.
        void CameraCore::Trigger(int source)
        {
            for (int sel : {TriggerSelector_AcquisitionStart, TriggerSelector_FrameStart, TriggerSelector_FrameBurstStart})
                if (m_fw->TriggerOn(sel, source))
                    Fire(sel);
        }

        // The device key must equal ActionDeviceKey, the group key must equal Action0's key, and
        // the two masks must share a bit; for example, mask 0x3 against 0x2 matches. Only Action0
        // is checked. A match triggers the Action0-source selectors and returns true.
        bool CameraCore::Action(unsigned deviceKey, unsigned groupKey, unsigned groupMask)
        {
            const Firmware &f = *m_fw;
            if (static_cast<uint64_t>(f.GetInt(DevReg::ActionDeviceKey)) != deviceKey)
                return false;
            uint64_t gk = static_cast<uint64_t>(f.GetBankedInt(DevReg::ActionSelector, ActionSelector_Action0, DevReg::ActionGroupKey));
            uint64_t gm = static_cast<uint64_t>(f.GetBankedInt(DevReg::ActionSelector, ActionSelector_Action0, DevReg::ActionGroupMask));
            if (gk != groupKey || (gm & groupMask) == 0)
                return false;
            Trigger(TriggerSource_Action0);
            return true;
        }

        // Total of images in use, summed over all streams.
        unsigned CameraCore::ImagesInUse()
        {
            unsigned n = 0;
            for (auto &s : m_streams)
                n += s->InUse();
            return n;
        }
    } // namespace Emu
} // namespace Corvantis
