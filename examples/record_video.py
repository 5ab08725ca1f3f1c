"""Record a short motion-JPEG video from a camera."""
import os
import sys

import PyCorv


def main(path: str = "out/video.avi", frames: int = 20) -> None:
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            cam.Width.SetValue(min(320, cam.Width.GetMax()))
            cam.Height.SetValue(min(240, cam.Height.GetMax()))
            option = PyCorv.MJPGOption()
            option.frameRate = 15.0
            option.quality = 80
            video = PyCorv.CorvVideo()
            video.Open(path, option)
            try:
                for image in cam.images(count=frames, timeout=2000):
                    video.Append(image)  # encoded now: the image may be released right after
            finally:
                video.Close()
            print("wrote %s (%d bytes)" % (path, os.path.getsize(path)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out/video.avi")
