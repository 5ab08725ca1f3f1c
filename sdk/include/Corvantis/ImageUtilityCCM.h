#ifndef CORVANTIS_IMAGEUTILITYCCM_H
#define CORVANTIS_IMAGEUTILITYCCM_H

#include <string>

#include "CorvantisDefs.h"
#include "ImagePtr.h"

namespace Corvantis
{
    // Colour correction: a 3x3 matrix applied to linear RGB, chosen by sensor, illuminant
    // colour temperature, type and application, or given by an encoded custom matrix.
    //
    // The library's matrices: M = C(sensor, type) * W(temperature, application), where W is
    // the white balance diag(R gain, 1, B gain) for the illuminant (gains from the
    // illuminant's blackbody colour seen through a typical RGB sensor, stronger for
    // MICROSCOPY's transmitted light), and C a colour-saturation matrix whose rows sum to 1
    // (so white stays white) with a per-sensor strength; ADVANCED adds the sensor's
    // channel-crosstalk correction. GENERAL is the 5000 K daylight balance.
    //
    // ColorSpace SRGB: the data are taken as linear sensor values and written with the
    // sRGB transfer curve; OFF keeps them linear.
    //
    // Custom matrices: CustomCCMCode holds EncryptColorCorrectionMatrix("m00,m01,...,m22")
    // (nine numbers, row by row, separated by commas, spaces or semicolons); it replaces
    // the library's matrix when not empty. A code that does not decode throws
    // CORVANTIS_ERR_INVALID_PARAMETER.
    class CORV_API ImageUtilityCCM
    {
      public:
        // RGB/BGR(a) images of 8 to 16 bits keep their format; Bayer, YUV and other colour
        // formats are converted to RGB8 (or RGB16 for deeper data) first. Mono images throw
        // CORVANTIS_ERR_IM_NOT_SUPPORTED.
        static ImagePtr CreateColorCorrected(const ImagePtr &srcImage, const CCMSettings &settings);
        static void CreateColorCorrected(const ImagePtr &srcImage, ImagePtr &destImage, const CCMSettings &settings);

        // The encoded form of a matrix text, for CCMSettings::CustomCCMCode.
        static std::string EncryptColorCorrectionMatrix(const std::string &ccmMatrixEntries);

        static std::string ColorTemperatureToString(CCMColorTemperature colorTemperature);
        static std::string TypeToString(CCMType type);
        static std::string SensorToString(CCMSensor sensor);
        static std::string ColorSpaceToString(CCMColorSpace colorSpace);
        static std::string ApplicationToString(CCMApplication application);
    };
} // namespace Corvantis

#endif
