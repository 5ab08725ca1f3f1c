/*
 * Declares ChunkData, the concrete IChunkData that exposes the chunk values sent with an image. It
 * has one const getter per chunk feature and SetChunks, which takes a GenApi node map. All values
 * sit behind m_pValues, which points to a struct whose layout only the library knows, so adding
 * chunk features leaves the class's size unchanged. ChunkAccess is the one outside type given the
 * private state.
 */
#ifndef CORVANTIS_CHUNKDATA_H
#define CORVANTIS_CHUNKDATA_H

#include "Interface/IChunkData.h"

namespace Corvantis
{
    // Forward declaration only; it is made a friend below so it can reach m_pValues and m_released
    // without public accessors.
    struct ChunkAccess;

    // Chunk data that came with an image (GetChunkData), or an independent copy of it.
    // A default-constructed ChunkData holds no chunk.
    class CORV_API ChunkData : public IChunkData
    {
      public:
        ChunkData();
        // The hand-declared copy constructor, assignment and destructor replace the compiler's
        // versions, which would copy m_pValues member-wise and leave two objects sharing one
        // Values.
        ChunkData(const ChunkData &src);
        ChunkData &operator=(const ChunkData &src);
        ~ChunkData() override;

        // The only non-const member besides copying; it takes a GenApi node map, while every
        // getter after it is const.
        void SetChunks(GenApi::INodeMap *pNodeMap) override;
        double GetBlackLevel() const override;
        int64_t GetFrameID() const override;
        int64_t GetLineStatusAll() const override;
        unsigned char *GetSerialData() const override;
        int64_t GetCurrentDatarate() const override;
        double GetExposureTime() const override;
        bool GetSerialReceiveOverflow() const override;
        int64_t GetTimestamp() const override;
        bool GetModeActive() const override;
        int64_t GetExposureEndLineStatusAll() const override;
        int64_t GetWidth() const override;
        int64_t GetImage() const override;
        int64_t GetHeight() const override;
        double GetGain() const override;
        int64_t GetSequencerSetActive() const override;
        double GetCompressionRatio() const override;
        int64_t GetCRC() const override;
        int64_t GetOffsetX() const override;
        int64_t GetOffsetY() const override;
        bool GetEnable() const override;
        int64_t GetCompressionMode() const override;
        int64_t GetSerialDataLength() const override;
        int64_t GetPartSelector() const override;
        int64_t GetPixelDynamicRangeMin() const override;
        int64_t GetPixelDynamicRangeMax() const override;
        int64_t GetTimestampLatchValue() const override;
        int64_t GetCounterValue() const override;
        double GetTimerValue() const override;
        int64_t GetScanLineSelector() const override;
        int64_t GetEncoderValue() const override;
        int64_t GetLinePitch() const override;
        int64_t GetTransferBlockID() const override;
        int64_t GetTransferQueueCurrentBlockCount() const override;
        int64_t GetStreamChannelID() const override;
        double GetScan3dCoordinateScale() const override;
        double GetScan3dCoordinateOffset() const override;
        bool GetScan3dInvalidDataFlag() const override;
        double GetScan3dInvalidDataValue() const override;
        double GetScan3dAxisMin() const override;
        double GetScan3dAxisMax() const override;
        double GetScan3dTransformValue() const override;
        double GetScan3dCoordinateReferenceValue() const override;
        int64_t GetInferenceFrameId() const override;
        int64_t GetInferenceResult() const override;
        double GetInferenceConfidence() const override;
        InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const override;

        // Declared but not defined here, so code outside the library can only hold a pointer to
        // it, which is why m_pValues is a pointer rather than a member.
        struct Values; // the library's own

      private:
        friend struct ChunkAccess;
        Values *m_pValues = nullptr;
        bool m_released = false; // the image this chunk data belongs to was released
    };
} // namespace Corvantis

#endif
