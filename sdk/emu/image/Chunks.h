// The values behind ChunkData, for the library's own parts: a camera fills them per frame,
// an image detaches them when it is released.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <vector>

// Every chunk a ChunkData can carry: name (node ChunkX, getter GetX) and kind
// (i integer, f float, b bool).
#define CORV_CHUNKS(X)                                                                             \
    X(BlackLevel, f) X(FrameID, i) X(LineStatusAll, i) X(CurrentDatarate, i) X(ExposureTime, f)   \
    X(SerialReceiveOverflow, b) X(Timestamp, i) X(ExposureEndLineStatusAll, i) X(Width, i)         \
    X(Image, i) X(Height, i) X(Gain, f) X(SequencerSetActive, i) X(CompressionRatio, f) X(CRC, i)  \
    X(OffsetX, i) X(OffsetY, i) X(CompressionMode, i) X(SerialDataLength, i) X(PartSelector, i)   \
    X(PixelDynamicRangeMin, i) X(PixelDynamicRangeMax, i) X(TimestampLatchValue, i)                \
    X(CounterValue, i) X(TimerValue, f) X(ScanLineSelector, i) X(EncoderValue, i) X(LinePitch, i)  \
    X(TransferBlockID, i) X(TransferQueueCurrentBlockCount, i) X(StreamChannelID, i)               \
    X(Scan3dCoordinateScale, f) X(Scan3dCoordinateOffset, f) X(Scan3dInvalidDataFlag, b)           \
    X(Scan3dInvalidDataValue, f) X(Scan3dAxisMin, f) X(Scan3dAxisMax, f)                           \
    X(Scan3dTransformValue, f) X(Scan3dCoordinateReferenceValue, f) X(InferenceFrameId, i)         \
    X(InferenceResult, i) X(InferenceConfidence, f)

namespace Corvantis
{
    enum class Chunk
    {
#define CORV_CHUNK_ID(name, kind) name,
        CORV_CHUNKS(CORV_CHUNK_ID)
#undef CORV_CHUNK_ID
            SerialData,
        InferenceBoundingBoxResult,
        Count
    };

    struct ChunkData::Values
    {
        static constexpr size_t N = static_cast<size_t>(Chunk::Count);
        int64_t i[N] = {};
        double f[N] = {};
        bool sent[N] = {};
        std::vector<uint8_t> serial, boxes;
    };

    struct ChunkAccess
    {
        // The values of chunk data, made when it has none.
        static ChunkData::Values &Fill(ChunkData &data);
        static void SetInt(ChunkData &data, Chunk c, int64_t v);
        static void SetFloat(ChunkData &data, Chunk c, double v);
        static void SetBytes(ChunkData &data, Chunk c, std::vector<uint8_t> bytes);
        // The image is released: every getter refuses from now on.
        static void Detach(ChunkData &data);
        static bool Attached(const ChunkData &data) { return data.m_pValues != nullptr; }
    };

    namespace emu
    {
        // Bounding-box block in the layout of InferenceBoundingBoxResult.
        std::vector<uint8_t> EncodeBoxes(int8_t version, const std::vector<InferenceBoundingBox> &boxes);
    }
} // namespace Corvantis
