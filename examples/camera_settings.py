"""Set exposure, gain, pixel format and a region of interest, by feature property and by name."""
import PyCorv


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            # feature properties: typed nodes with completion in the IDE
            cam.ExposureAuto.SetValue(PyCorv.ExposureAuto.Off)
            cam.ExposureTime.SetValue(5000.0)
            cam.GainAuto.SetValue(PyCorv.GainAuto.Off)
            cam.Gain.SetValue(min(6.0, cam.Gain.GetMax()))
            # the same through the node map, indexed by feature name
            nodemap = cam.GetNodeMap()
            nodemap["PixelFormat"].value = PyCorv.PixelFormat.Mono8 if nodemap["PixelFormat"].GetEntry(
                PyCorv.PixelFormat.Mono8) is not None else PyCorv.PixelFormat.RGB8
            # region of interest: size first, then offsets (their maxima depend on the size)
            width, height = nodemap["Width"], nodemap["Height"]
            width.value = 640 - 640 % max(1, width.GetInc())
            height.value = 480
            nodemap["OffsetX"].value = 16
            nodemap["OffsetY"].value = 8
            for name in ("ExposureTime", "Gain", "PixelFormat", "Width", "Height", "OffsetX", "OffsetY"):
                print(nodemap[name])
            with cam.acquisition():  # BeginAcquisition ... EndAcquisition
                with cam.GetNextImage(2000) as image:  # released at the end of the block
                    print(image, "mean grey %.1f" % image.GetNDArray().mean())


if __name__ == "__main__":
    main()
