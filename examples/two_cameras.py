"""Two cameras at once: both stream, images are fetched in turn."""
import contextlib

import PyCorv


def main(count: int = 3) -> None:
    with PyCorv.System.GetInstance() as system:
        cams = system.GetCameras()
        if len(cams) < 2:
            print("this example needs two cameras")
            return
        with contextlib.ExitStack() as stack:
            both = [stack.enter_context(cam) for cam in cams[:2]]  # Init each, DeInit at the end
            for cam in both:
                cam.Width.SetValue(min(160, cam.Width.GetMax()))
                cam.Height.SetValue(min(120, cam.Height.GetMax()))
                stack.enter_context(cam.acquisition())
            for _ in range(count):
                for cam in both:
                    with cam.GetNextImage(2000) as image:
                        print(cam.TLDevice.DeviceSerialNumber.GetValue(), image)


if __name__ == "__main__":
    main()
