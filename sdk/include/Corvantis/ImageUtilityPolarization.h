#ifndef CORVANTIS_IMAGEUTILITYPOLARIZATION_H
#define CORVANTIS_IMAGEUTILITYPOLARIZATION_H

#include "CorvantisDefs.h"
#include "ImagePtr.h"

namespace Corvantis
{
    // Polarisation analysis of polarised sensors. Each 2x2 cell of a polarised mono image
    // holds the four polariser angles
    //     row 0:  I90   I45
    //     row 1:  I135  I0
    // Polarised Bayer images (BayerRGPolarized...) repeat that cell inside each site of an
    // RGGB colour mosaic, so that a 4x4 block holds one colour cell of each angle.
    // Sources: Polarized8/10p/12p/16 and BayerRGPolarized8/10p/12p/16; other formats throw
    // CORVANTIS_ERR_IM_NOT_SUPPORTED. Odd last rows and columns are left out.
    class CORV_API ImageUtilityPolarization
    {
      public:
        // The pixels of one angle: a half-size image, Mono8/10/12/16 or BayerRG8/10/12/16
        // after the source's depth, values unchanged.
        static ImagePtr ExtractPolarQuadrant(const ImagePtr &srcImage, PolarizationQuadrant desiredQuadrant);
        static void ExtractPolarQuadrant(const ImagePtr &srcImage, ImagePtr &destQuadImage,
                                         PolarizationQuadrant desiredQuadrant);
        // The least of the four angles of each cell (reflections are polarised, so the
        // least transmitted one holds the least glare); formats as ExtractPolarQuadrant.
        static ImagePtr CreateGlareReduced(const ImagePtr &srcImage);
        static void CreateGlareReduced(const ImagePtr &srcImage, ImagePtr &destGlareReducedImage);

        // Stokes parameters per cell, as half-size float images (Mono32f; RGB32f for
        // polarised Bayer sources, whose four quadrant mosaics are first demosaiced with
        // colorProcessingAlg), in the source's pixel value units:
        //   S0 = (I0 + I45 + I90 + I135) / 2, S1 = I0 - I90, S2 = I45 - I135,
        //   DoLP = sqrt(S1^2 + S2^2) / S0 (0 where S0 is 0), AoLP = atan2(S2, S1) / 2 in
        //   radians, -pi/2 to pi/2.
        static ImagePtr CreateStokesS0(const ImagePtr &srcImage,
                                       ColorProcessingAlgorithm colorProcessingAlg =
                                           CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static void CreateStokesS0(const ImagePtr &srcImage, ImagePtr &destImage,
                                   ColorProcessingAlgorithm colorProcessingAlg =
                                       CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static ImagePtr CreateStokesS1(const ImagePtr &srcImage,
                                       ColorProcessingAlgorithm colorProcessingAlg =
                                           CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static void CreateStokesS1(const ImagePtr &srcImage, ImagePtr &destImage,
                                   ColorProcessingAlgorithm colorProcessingAlg =
                                       CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static ImagePtr CreateStokesS2(const ImagePtr &srcImage,
                                       ColorProcessingAlgorithm colorProcessingAlg =
                                           CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static void CreateStokesS2(const ImagePtr &srcImage, ImagePtr &destImage,
                                   ColorProcessingAlgorithm colorProcessingAlg =
                                       CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static ImagePtr CreateDolp(const ImagePtr &srcImage,
                                   ColorProcessingAlgorithm colorProcessingAlg =
                                       CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static void CreateDolp(const ImagePtr &srcImage, ImagePtr &destImage,
                               ColorProcessingAlgorithm colorProcessingAlg =
                                   CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static ImagePtr CreateAolp(const ImagePtr &srcImage,
                                   ColorProcessingAlgorithm colorProcessingAlg =
                                       CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
        static void CreateAolp(const ImagePtr &srcImage, ImagePtr &destImage,
                               ColorProcessingAlgorithm colorProcessingAlg =
                                   CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR);
    };
} // namespace Corvantis

#endif
