#ifndef CORVANTIS_DEFS_H
#define CORVANTIS_DEFS_H

#include <cstdint>
#include <string>

#include "CorvantisPlatform.h"
#include <Corvantis/GeneratedEnums.h>

namespace Corvantis
{
    // Version of the SDK library.
    struct LibraryVersion
    {
        unsigned int major = 0;
        unsigned int minor = 0;
        unsigned int type = 0;
        unsigned int build = 0;
    };

    // One answer to an action command.
    struct ActionCommandResult
    {
        unsigned int DeviceAddress = 0;
        ActionCommandStatus Status = CORVANTIS_ACTION_COMMAND_STATUS_OK;
    };

    // Image file options. The reserved words keep the layout stable for later options.
    struct PNGOption
    {
        bool interlaced = false;
        unsigned int compressionLevel = 6; // 0 (none) to 9 (smallest file)
        unsigned int reserved[16] = {};
    };

    struct PPMOption
    {
        bool binaryFile = true;
        unsigned int reserved[16] = {};
    };

    struct PGMOption
    {
        bool binaryFile = true;
        unsigned int reserved[16] = {};
    };

    struct TIFFOption
    {
        TIFFCompressionMethod compression = CORVANTIS_TIFF_COMPRESS_METHOD_LZW;
        unsigned int reserved[16] = {};
    };

    struct JPEGOption
    {
        bool progressive = false;
        unsigned int quality = 75; // 1 to 100
        unsigned int reserved[16] = {};
    };

    struct JPG2Option
    {
        unsigned int quality = 16; // compression ratio, 1 (lossless) upwards
        unsigned int reserved[16] = {};
    };

    struct BMPOption
    {
        bool indexedColor_8bit = false;
        unsigned int reserved[16] = {};
    };

    // Raw image file with a small header (geometry and pixel format).
    struct SIOption
    {
        unsigned int reserved[16] = {};
    };

    // Colour correction applied by ImageUtilityCCM.
    struct CCMSettings
    {
        CCMApplication Application = CORVANTIS_CCM_APPLICATION_MICROSCOPY;
        CCMType Type = CORVANTIS_CCM_TYPE_LINEAR;
        CCMSensor Sensor = CORVANTIS_CCM_SENSOR_IMX250;
        CCMColorTemperature ColorTemperature = CORVANTIS_CCM_COLOR_TEMP_LED_4649K;
        CCMColorSpace ColorSpace = CORVANTIS_CCM_COLOR_SPACE_SRGB;
        std::string CustomCCMCode; // encoded matrix; used instead of the table when not empty
    };

    // Pixel coordinates in an image: u is the column, v the row.
    struct ImagePixel
    {
        unsigned int u = 0;
        unsigned int v = 0;
    };

    // One point of a point cloud: position in metres, colour, and the pixel it came from.
    struct Stereo3DPoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        ImagePixel pixel;
    };

    // Which part of a disparity image becomes a point cloud.
    struct PointCloudParameters
    {
        unsigned int decimationFactor = 1;
        unsigned int ROIImageLeft = 0;
        unsigned int ROIImageTop = 0;
        unsigned int ROIImageRight = 2048;
        unsigned int ROIImageBottom = 1536;
        float ROIWorldCoordinatesXMin = -500.0f;
        float ROIWorldCoordinatesXMax = 500.0f;
        float ROIWorldCoordinatesYMin = -500.0f;
        float ROIWorldCoordinatesYMax = 500.0f;
        float ROIWorldCoordinatesZMin = 0.0f;
        float ROIWorldCoordinatesZMax = 500.0f;
    };

    // Calibration of a stereo camera as read from its Scan3d features.
    struct StereoCameraParameters
    {
        float coordinateOffset = 0.0f;
        float baseline = 0.24f;
        float focalLength = 1300.0f;
        float principalPointU = 1024.0f;
        float principalPointV = 768.0f;
        float disparityScaleFactor = 0.015625f;
        float invalidDataValue = 0.0f;
        bool invalidDataFlag = true;
    };

    // Boxes of on-camera inference results, in pixel coordinates.
    struct InferenceBoxRect
    {
        int16_t topLeftXCoord = 0;
        int16_t topLeftYCoord = 0;
        int16_t bottomRightXCoord = 0;
        int16_t bottomRightYCoord = 0;
    };

    struct InferenceBoxCircle
    {
        int16_t centerXCoord = 0;
        int16_t centerYCoord = 0;
        int16_t radius = 0;
    };

    struct InferenceBoxRotatedRect
    {
        int16_t topLeftXCoord = 0;
        int16_t topLeftYCoord = 0;
        int16_t bottomRightXCoord = 0;
        int16_t bottomRightYCoord = 0;
        int16_t rotationAngle = 0; // degrees
    };

    // One detected object; boxType tells which of the three shapes is meaningful.
    struct InferenceBoundingBox
    {
        InferenceBoxType boxType = INFERENCE_BOX_TYPE_RECTANGLE;
        int16_t classId = 0;
        float confidence = 0.0f;
        InferenceBoxRect rect;
        InferenceBoxCircle circle;
        InferenceBoxRotatedRect rotatedRect;
    };

    // Payload of the inference device event.
    struct DeviceEventInferenceData
    {
        uint32_t result = 0;
        float confidence = 0.0f;
        uint64_t frameID = 0;
    };

    // Payload of the exposure-end device event.
    struct DeviceEventExposureEndData
    {
        uint64_t frameID = 0;
    };
} // namespace Corvantis

#endif
