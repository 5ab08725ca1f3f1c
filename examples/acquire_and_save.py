"""Acquire a few images from the first camera and save them as PNG files."""
import os
import sys

import PyCorv


def main(out: str = "out", count: int = 3) -> None:
    os.makedirs(out, exist_ok=True)
    with PyCorv.System.GetInstance() as system:
        cams = system.GetCameras()
        if len(cams) == 0:
            sys.exit("no camera found")
        with cams[0] as cam:  # Init on entry, DeInit on exit
            # a small region keeps the example quick; Mono8 or RGB8 save as PNG without conversion
            cam.Width.SetValue(min(320, cam.Width.GetMax()))
            cam.Height.SetValue(min(240, cam.Height.GetMax()))
            fmt = cam.PixelFormat
            fmt.SetValue(PyCorv.PixelFormat.Mono8 if fmt.GetEntry(PyCorv.PixelFormat.Mono8) is not None
                         else PyCorv.PixelFormat.RGB8)
            # images() starts the acquisition, yields `count` images and releases each one
            for image in cam.images(count=count, timeout=2000):
                if image.IsIncomplete():
                    print("frame %d incomplete, skipped" % image.GetFrameID())
                    continue
                path = os.path.join(out, "frame_%03d.png" % image.GetFrameID())
                image.Save(path)
                print("saved", path, image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out")
