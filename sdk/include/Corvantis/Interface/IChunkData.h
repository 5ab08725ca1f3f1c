/*
 * Declares the abstract read interface to the chunk data that comes with an image. It has one
 * const getter per chunk, returning an int64_t, double, bool, byte pointer or bounding-box result.
 * SetChunks pushes the held values into the chunk nodes of a node map. Getters neither take
 * arguments nor change state, so they can be called in any order.
 */
#ifndef CORVANTIS_INTERFACE_ICHUNKDATA_H
#define CORVANTIS_INTERFACE_ICHUNKDATA_H

#include <cstdint>

#include "../CorvantisDefs.h"
#include "../InferenceBoundingBoxResult.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Forward-declared in this namespace so SetChunks can take a pointer without the full node
        // map type.
        class INodeMap;
    }

    // Chunk data that came with an image. Each getter returns the chunk of the same name;
    // a chunk the camera did not send raises CORVANTIS_ERR_NOT_AVAILABLE, and so does any
    // getter of an image's chunk data once the image was released.
    class CORV_API IChunkData
    {
      public:
        // Virtual so that deleting an implementation through an IChunkData pointer runs its own
        // destructor.
        virtual ~IChunkData() = default;

        // Writes the chunks into the chunk nodes of a node map (ChunkFrameID, ...).
        virtual void SetChunks(GenApi::INodeMap *pNodeMap) = 0;
        virtual double GetBlackLevel() const = 0;
        virtual int64_t GetFrameID() const = 0;
        virtual int64_t GetLineStatusAll() const = 0;
        // No length travels with this pointer; GetSerialDataLength is the getter for the chunk of
        // that name.
        virtual unsigned char *GetSerialData() const = 0;
        virtual int64_t GetCurrentDatarate() const = 0;
        virtual double GetExposureTime() const = 0;
        virtual bool GetSerialReceiveOverflow() const = 0;
        virtual int64_t GetTimestamp() const = 0;
        virtual bool GetModeActive() const = 0;
        virtual int64_t GetExposureEndLineStatusAll() const = 0;
        virtual int64_t GetWidth() const = 0;
        virtual int64_t GetImage() const = 0;
        virtual int64_t GetHeight() const = 0;
        virtual double GetGain() const = 0;
        virtual int64_t GetSequencerSetActive() const = 0;
        virtual double GetCompressionRatio() const = 0;
        virtual int64_t GetCRC() const = 0;
        virtual int64_t GetOffsetX() const = 0;
        virtual int64_t GetOffsetY() const = 0;
        virtual bool GetEnable() const = 0;
        virtual int64_t GetCompressionMode() const = 0;
        virtual int64_t GetSerialDataLength() const = 0;
        virtual int64_t GetPartSelector() const = 0;
        virtual int64_t GetPixelDynamicRangeMin() const = 0;
        virtual int64_t GetPixelDynamicRangeMax() const = 0;
        virtual int64_t GetTimestampLatchValue() const = 0;
        virtual int64_t GetCounterValue() const = 0;
        virtual double GetTimerValue() const = 0;
        virtual int64_t GetScanLineSelector() const = 0;
        virtual int64_t GetEncoderValue() const = 0;
        virtual int64_t GetLinePitch() const = 0;
        virtual int64_t GetTransferBlockID() const = 0;
        virtual int64_t GetTransferQueueCurrentBlockCount() const = 0;
        virtual int64_t GetStreamChannelID() const = 0;
        // If these are the scale and offset of the disparity formula in ImageUtilityStereo.h, a
        // stored value of 400 with scale 0.25 and offset 0 gives a disparity of 100 pixels.
        virtual double GetScan3dCoordinateScale() const = 0;
        virtual double GetScan3dCoordinateOffset() const = 0;
        virtual bool GetScan3dInvalidDataFlag() const = 0;
        virtual double GetScan3dInvalidDataValue() const = 0;
        virtual double GetScan3dAxisMin() const = 0;
        virtual double GetScan3dAxisMax() const = 0;
        virtual double GetScan3dTransformValue() const = 0;
        virtual double GetScan3dCoordinateReferenceValue() const = 0;
        virtual int64_t GetInferenceFrameId() const = 0;
        virtual int64_t GetInferenceResult() const = 0;
        virtual double GetInferenceConfidence() const = 0;
        // Returned by value; InferenceBoundingBoxResult's defaulted copy duplicates its vector of
        // boxes, so the result outlives this object.
        virtual InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const = 0;
    };
} // namespace Corvantis

#endif
