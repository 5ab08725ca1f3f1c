/*
 * Keeps per-frame chunk values in a heap-allocated Values block that each ChunkData owns.
 * ChunkAccess's setters create that block on demand and mark each chunk they store as sent; Detach
 * frees the block when the image is released. Every getter goes through Sent, which throws once
 * the data is detached or when the requested chunk was never marked sent. The kNames and kKinds
 * tables come from the same CORV_CHUNKS list plus the two raw byte chunks, and both are indexed by
 * the Chunk value. SetChunks copies sent values into ChunkX nodes; bounding-box bytes are written
 * by EncodeBoxes and parsed by InferenceBoundingBoxResult's constructor.
 */
#include "Chunks.h"

#include "genapi/Engine.h"

#include <cstring>
#include <string>

namespace Corvantis
{
    namespace
    {
        // Names in Chunk enum order, with the two byte chunks appended last to match their
        // positions after the list in the enum; the static_assert below checks the count against
        // Values::N.
        const char *const kNames[] = {
#define CORV_CHUNK_NAME(name, kind) #name,
            CORV_CHUNKS(CORV_CHUNK_NAME)
#undef CORV_CHUNK_NAME
                "SerialData",
            "InferenceBoundingBoxResult"};
        // First letter of each kind ('i', 'f' or 'b'), plus 'r' for the two raw byte chunks, which
        // SetChunks skips.
        const char kKinds[] = {
#define CORV_CHUNK_KIND(name, kind) #kind[0],
            CORV_CHUNKS(CORV_CHUNK_KIND)
#undef CORV_CHUNK_KIND
                'r',
            'r'};
        static_assert(sizeof(kNames) / sizeof(kNames[0]) == ChunkData::Values::N, "chunk table");

        // The block is a 4-byte header (version, box size, 16-bit box count) followed by boxes of
        // 18 bytes each in EncodeBoxes' layout.
        constexpr size_t kHeader = 4, kBoxBytes = 18;

        [[noreturn]] void NotSent(Chunk c)
        {
            CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE,
                       (std::string("Chunk ") + kNames[static_cast<size_t>(c)] + " was not sent with this image.").c_str());
        }

        // Little-endian signed 16-bit read, e.g. bytes FF FF give -1 and 34 12 give 0x1234.
        int16_t I16(const uint8_t *p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
        // Writes the low 16 bits of v little-endian; higher bits are dropped.
        void Put16(std::vector<uint8_t> &out, int v)
        {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    } // namespace

    // ------------------------------------------------------------------ InferenceBoundingBoxResult

    InferenceBoundingBoxResult::InferenceBoundingBoxResult(const uint8_t *data, const int64_t lengthInBytes)
    {
        // A null pointer with zero length is accepted and, like any zero length, yields an empty
        // result with default members.
        if (lengthInBytes < 0 || (!data && lengthInBytes > 0))
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Invalid bounding box data: no data or a negative length.");
        if (lengthInBytes == 0)
            return;
        if (static_cast<uint64_t>(lengthInBytes) < kHeader)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Invalid bounding box data: shorter than its header.");
        const int8_t version = static_cast<int8_t>(data[0]);
        const int8_t size = static_cast<int8_t>(data[1]);
        const int16_t count = I16(data + 2);
        // Box size is signed 8-bit, so sizes of 0x80 and above read negative and are rejected, as
        // is any size below 18. The bound uses 64-bit arithmetic, e.g. two boxes of 18 bytes need
        // 4 + 36 = 40 bytes.
        if (size < static_cast<int8_t>(kBoxBytes) || count < 0 ||
            kHeader + static_cast<uint64_t>(count) * static_cast<uint64_t>(size) > static_cast<uint64_t>(lengthInBytes))
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                       "Invalid bounding box data: box size or count does not fit the data.");
        std::vector<InferenceBoundingBox> boxes;
        boxes.reserve(static_cast<size_t>(count));
        for (int16_t k = 0; k < count; ++k)
        {
            // Boxes are stepped by the declared size, so a size above 18 leaves the extra bytes of
            // each box unread.
            const uint8_t *p = data + kHeader + static_cast<size_t>(k) * static_cast<size_t>(size);
            InferenceBoundingBox b;
            // Type bytes above the rotated-rectangle value are rejected; byte 1 of each box is not
            // read.
            if (p[0] > INFERENCE_BOX_TYPE_ROTATED_RECTANGLE)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                           ("Invalid bounding box data: unknown box type " + std::to_string(p[0]) + ".").c_str());
            b.boxType = static_cast<InferenceBoxType>(p[0]);
            b.classId = I16(p + 2);
            // The confidence float is copied bytewise in host byte order.
            std::memcpy(&b.confidence, p + 4, 4);
            // All five coordinates are read for every box; a box size of at least 18 keeps bytes
            // 16 and 17 inside the data.
            const int16_t v0 = I16(p + 8), v1 = I16(p + 10), v2 = I16(p + 12), v3 = I16(p + 14), v4 = I16(p + 16);
            // A circle uses the first three values, a rotated rectangle all five and every other
            // type the first four.
            if (b.boxType == INFERENCE_BOX_TYPE_CIRCLE)
                b.circle = {v0, v1, v2};
            else if (b.boxType == INFERENCE_BOX_TYPE_ROTATED_RECTANGLE)
                b.rotatedRect = {v0, v1, v2, v3, v4};
            else
                b.rect = {v0, v1, v2, v3};
            boxes.push_back(b);
        }
        // Members are assigned only after every box has parsed, so a throw mid-way leaves no
        // partial result.
        m_version = version;
        m_boxSize = size;
        m_boxes = std::move(boxes);
    }

    InferenceBoundingBox InferenceBoundingBoxResult::GetBoxAt(const uint16_t index) const
    {
        if (index >= m_boxes.size())
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                       ("Box index " + std::to_string(index) + " is beyond the box count " +
                        std::to_string(m_boxes.size()) + ".").c_str());
        return m_boxes[index];
    }

    std::vector<uint8_t> emu::EncodeBoxes(int8_t version, const std::vector<InferenceBoundingBox> &boxes)
    {
        std::vector<uint8_t> out;
        out.push_back(static_cast<uint8_t>(version));
        out.push_back(static_cast<uint8_t>(kBoxBytes));
        // The box count is written as 16 bits, matching the reader's signed 16-bit count.
        Put16(out, static_cast<int>(boxes.size()));
        for (const InferenceBoundingBox &b : boxes)
        {
            out.push_back(static_cast<uint8_t>(b.boxType));
            // Reserved byte, always zero.
            out.push_back(0);
            Put16(out, b.classId);
            uint8_t c[4];
            std::memcpy(c, &b.confidence, 4);
            out.insert(out.end(), c, c + 4);
            // Unused slots stay zero, so each box is exactly 1 + 1 + 2 + 4 + 10 = 18 bytes,
            // matching the size byte written above.
            int v[5] = {};
            if (b.boxType == INFERENCE_BOX_TYPE_CIRCLE)
                v[0] = b.circle.centerXCoord, v[1] = b.circle.centerYCoord, v[2] = b.circle.radius;
            else if (b.boxType == INFERENCE_BOX_TYPE_ROTATED_RECTANGLE)
                v[0] = b.rotatedRect.topLeftXCoord, v[1] = b.rotatedRect.topLeftYCoord,
                v[2] = b.rotatedRect.bottomRightXCoord, v[3] = b.rotatedRect.bottomRightYCoord,
                v[4] = b.rotatedRect.rotationAngle;
            else
                v[0] = b.rect.topLeftXCoord, v[1] = b.rect.topLeftYCoord, v[2] = b.rect.bottomRightXCoord,
                v[3] = b.rect.bottomRightYCoord;
            for (int x : v)
                Put16(out, x);
        }
        return out;
    }

    // ------------------------------------------------------------------ ChunkData

    ChunkData::ChunkData() = default;

    // Deep copy: each ChunkData owns its Values, and the released flag travels with it, so a copy
    // of detached data refuses too.
    ChunkData::ChunkData(const ChunkData &src)
        : IChunkData(src), m_pValues(src.m_pValues ? new Values(*src.m_pValues) : nullptr), m_released(src.m_released)
    {
    }

    ChunkData &ChunkData::operator=(const ChunkData &src)
    {
        if (this != &src)
        {
            // The copy is made before the old block is deleted, so a failing allocation leaves
            // this object unchanged.
            Values *v = src.m_pValues ? new Values(*src.m_pValues) : nullptr;
            delete m_pValues;
            m_pValues = v;
            m_released = src.m_released;
        }
        return *this;
    }

    ChunkData::~ChunkData() { delete m_pValues; }

    ChunkData::Values &ChunkAccess::Fill(ChunkData &data)
    {
        if (!data.m_pValues)
            data.m_pValues = new ChunkData::Values();
        // Filling clears the released flag, so data detached earlier serves getters again once
        // refilled.
        data.m_released = false;
        return *data.m_pValues;
    }

    void ChunkAccess::SetInt(ChunkData &data, Chunk c, int64_t v)
    {
        ChunkData::Values &vals = Fill(data);
        vals.i[static_cast<size_t>(c)] = v;
        // Also stored as a double so that a float-kind getter on this chunk returns the value too.
        vals.f[static_cast<size_t>(c)] = static_cast<double>(v);
        vals.sent[static_cast<size_t>(c)] = true;
    }

    void ChunkAccess::SetFloat(ChunkData &data, Chunk c, double v)
    {
        ChunkData::Values &vals = Fill(data);
        // Only the float slot changes; an integer or bool getter for the same chunk keeps its
        // earlier value.
        vals.f[static_cast<size_t>(c)] = v;
        vals.sent[static_cast<size_t>(c)] = true;
    }

    void ChunkAccess::SetBytes(ChunkData &data, Chunk c, std::vector<uint8_t> bytes)
    {
        ChunkData::Values &vals = Fill(data);
        (c == Chunk::SerialData ? vals.serial : vals.boxes) = std::move(bytes);
        vals.sent[static_cast<size_t>(c)] = true;
    }

    void ChunkAccess::Detach(ChunkData &data)
    {
        delete data.m_pValues;
        data.m_pValues = nullptr;
        data.m_released = true;
    }

    namespace
    {
        // The released check comes first so it gets its own message; a missing Values block or an
        // unsent chunk then gives NotSent.
        const ChunkData::Values &Sent(const ChunkData::Values *v, bool released, Chunk c)
        {
            if (released)
                CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE,
                           "The chunk data is no longer available: its image was released.");
            if (!v || !v->sent[static_cast<size_t>(c)])
                NotSent(c);
            return *v;
        }
    } // namespace

// Generates one getter per CORV_CHUNKS entry, choosing the integer array, the float array or a
// nonzero test by kind.
#define CORV_CHUNK_GET_i(name)                                                                                     \
    int64_t ChunkData::Get##name() const { return Sent(m_pValues, m_released, Chunk::name).i[static_cast<size_t>(Chunk::name)]; }
#define CORV_CHUNK_GET_f(name)                                                                                     \
    double ChunkData::Get##name() const { return Sent(m_pValues, m_released, Chunk::name).f[static_cast<size_t>(Chunk::name)]; }
#define CORV_CHUNK_GET_b(name)                                                                                     \
    bool ChunkData::Get##name() const { return Sent(m_pValues, m_released, Chunk::name).i[static_cast<size_t>(Chunk::name)] != 0; }
#define CORV_CHUNK_GET(name, kind) CORV_CHUNK_GET_##kind(name)
    CORV_CHUNKS(CORV_CHUNK_GET)
#undef CORV_CHUNK_GET

    unsigned char *ChunkData::GetSerialData() const
    {
        // The returned pointer refers into the owned Values, so Detach, reassignment or
        // destruction frees what it points at.
        const Values &v = Sent(m_pValues, m_released, Chunk::SerialData);
        return v.serial.empty() ? nullptr : const_cast<unsigned char *>(v.serial.data());
    }

    // Chunk mode and enable: data that carries any chunk was sent with chunk mode on.
    bool ChunkData::GetModeActive() const
    {
        // Sent always throws when released is true; it is called here only to raise that error, so
        // the chunk passed does not matter.
        if (m_released)
            Sent(m_pValues, m_released, Chunk::FrameID);
        // True whenever a Values block exists.
        return m_pValues != nullptr;
    }

    bool ChunkData::GetEnable() const { return GetModeActive(); }

    InferenceBoundingBoxResult ChunkData::GetInferenceBoundingBoxResult() const
    {
        const Values &v = Sent(m_pValues, m_released, Chunk::InferenceBoundingBoxResult);
        // The stored bytes are parsed on every call, so malformed bytes throw here rather than
        // when they were stored.
        return InferenceBoundingBoxResult(v.boxes.data(), static_cast<int64_t>(v.boxes.size()));
    }

    void ChunkData::SetChunks(GenApi::INodeMap *pNodeMap)
    {
        if (!pNodeMap)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "SetChunks needs a node map.");
        // Same released check as GetModeActive; data never filled simply has nothing to copy.
        if (m_released)
            Sent(m_pValues, m_released, Chunk::FrameID);
        if (!m_pValues)
            return;
        namespace engine = GenApi::engine;
        for (size_t k = 0; k < Values::N; ++k)
        {
            // Unsent chunks and raw byte chunks are skipped, and chunks whose node is missing from
            // the map are skipped silently.
            if (!m_pValues->sent[k] || kKinds[k] == 'r')
                continue;
            // Node names are "Chunk" plus the table name, e.g. "ChunkExposureTime".
            GenApi::INode *node = engine::FindNode(*pNodeMap, std::string("Chunk") + kNames[k]);
            if (!node)
                continue;
            if (kKinds[k] == 'f')
                engine::SetFloatInternal(node, m_pValues->f[k]);
            else if (kKinds[k] == 'b')
                engine::SetBoolInternal(node, m_pValues->i[k] != 0);
            else
                engine::SetIntInternal(node, m_pValues->i[k]);
        }
    }
} // namespace Corvantis
