#ifndef CORVANTIS_INFERENCEBOUNDINGBOXRESULT_H
#define CORVANTIS_INFERENCEBOUNDINGBOXRESULT_H

#include <cstdint>
#include <vector>

#include "CorvantisDefs.h"

namespace Corvantis
{
    // The bounding boxes of an inference chunk. Block layout (little endian):
    //   header, 4 bytes: version (int8, 1), box size in bytes (int8, 18), box count (int16)
    //   then per box (box size bytes): box type (uint8, InferenceBoxType), reserved (uint8),
    //   class ID (int16), confidence (float32), five int16 values:
    //     rectangle          top-left x, top-left y, bottom-right x, bottom-right y, 0
    //     circle             centre x, centre y, radius, 0, 0
    //     rotated rectangle  top-left x, top-left y, bottom-right x, bottom-right y, angle
    // A block that does not follow this layout is refused with CORVANTIS_ERR_INVALID_PARAMETER.
    class CORV_API InferenceBoundingBoxResult
    {
      public:
        InferenceBoundingBoxResult() = default;
        // Copies lengthInBytes bytes from data.
        InferenceBoundingBoxResult(const uint8_t *data, const int64_t lengthInBytes);
        InferenceBoundingBoxResult(const InferenceBoundingBoxResult &other) = default;
        InferenceBoundingBoxResult &operator=(const InferenceBoundingBoxResult &other) = default;
        ~InferenceBoundingBoxResult() = default;

        int8_t GetVersion() const { return m_version; }
        int16_t GetBoxCount() const { return static_cast<int16_t>(m_boxes.size()); }
        int8_t GetBoxSize() const { return m_boxSize; }
        // Throws CORVANTIS_ERR_INVALID_PARAMETER beyond the box count.
        InferenceBoundingBox GetBoxAt(const uint16_t index) const;

      private:
        int8_t m_version = 0;
        int8_t m_boxSize = 0;
        std::vector<InferenceBoundingBox> m_boxes;
    };
} // namespace Corvantis

#endif
