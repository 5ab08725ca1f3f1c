"""Convert an image to other pixel formats and compute its statistics."""
import numpy as np

import PyCorv


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        cams = system.GetCameras()
        with cams[len(cams) - 1] as cam:  # the last camera: a colour model by default
            cam.Width.SetValue(min(320, cam.Width.GetMax()))
            cam.Height.SetValue(min(240, cam.Height.GetMax()))
            with cam.acquisition(), cam.GetNextImage(2000) as raw:
                print("acquired", raw)
                processor = PyCorv.ImageProcessor()
                processor.SetColorProcessing(PyCorv.ColorProcessingAlgorithm.HQ_LINEAR)
                # converted images are independent copies: they outlive the acquired one
                mono = processor.Convert(raw, PyCorv.PixelFormat.Mono8)
                rgb = processor.Convert(raw, PyCorv.PixelFormat.RGB8)
            for image in (mono, rgb):
                pixels = image.GetNDArray()  # a read-only numpy copy
                print(image, pixels.shape, pixels.dtype)
                for c in range(image.GetNumChannels()):
                    s = image.CalculateChannelStatistics(c)
                    print("  channel %d: min %d max %d mean %.1f" % (
                        c, s.pixel_value_min, s.pixel_value_max, s.pixel_value_mean))
            print("numpy agrees:", np.isclose(mono.GetNDArray().mean(),
                                              mono.CalculateChannelStatistics(0).pixel_value_mean, atol=0.5))


if __name__ == "__main__":
    main()
