"""Image events: an SDK thread hands each new image to a Python handler."""
import threading

import PyCorv


class Collector(PyCorv.ImageEventHandler):
    """Runs on the SDK's acquisition thread: keep it short, copy what you need."""

    def __init__(self, wanted: int) -> None:
        super().__init__()
        self.frames: list = []
        self.wanted = wanted
        self.done = threading.Event()

    def OnImageEvent(self, image: PyCorv.ImagePtr) -> None:
        if not image.IsIncomplete():
            self.frames.append((image.GetFrameID(), float(image.GetNDArray().mean())))
        image.Release()  # the buffer goes back to the camera
        if len(self.frames) >= self.wanted:
            self.done.set()


def main(count: int = 5) -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            cam.Width.SetValue(min(160, cam.Width.GetMax()))
            cam.Height.SetValue(min(120, cam.Height.GetMax()))
            handler = Collector(count)
            cam.RegisterEventHandler(handler)  # the program keeps `handler` alive until unregistered
            try:
                with cam.acquisition():
                    if not handler.done.wait(10):
                        print("timed out")
            finally:
                cam.UnregisterEventHandler(handler)
            for frame, mean in handler.frames[:count]:
                print("frame %d: mean %.1f" % (frame, mean))


if __name__ == "__main__":
    main()
