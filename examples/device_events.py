"""Device events: the camera reports the end of each exposure."""
import threading

import PyCorv


class ExposureEnds(PyCorv.DeviceEventHandler):
    def __init__(self) -> None:
        super().__init__()
        self.frames: list = []
        self.arrived = threading.Event()

    def OnDeviceEvent(self, eventName: PyCorv.gcstring) -> None:  # on an SDK thread
        payload = self.GetEventPayloadData()  # the event's data as a numpy array of bytes
        self.frames.append((self.GetDeviceEventName().c_str(), int.from_bytes(bytes(payload), "little")))
        if len(self.frames) >= 3:
            self.arrived.set()


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            cam.Width.SetValue(min(160, cam.Width.GetMax()))
            cam.Height.SetValue(min(120, cam.Height.GetMax()))
            # switch the event on in the camera, then register for it by name
            cam.EventSelector.SetValue(PyCorv.EventSelector.ExposureEnd)
            cam.EventNotification.SetValue(PyCorv.EventNotification.On)
            handler = ExposureEnds()
            cam.RegisterEventHandler(handler, "EventExposureEnd")
            try:
                for _ in cam.images(count=3, timeout=2000):
                    pass
                handler.arrived.wait(5)
            finally:
                cam.UnregisterEventHandler(handler)
                cam.EventNotification.SetValue(PyCorv.EventNotification.Off)
            for name, frame in handler.frames[:3]:
                print("%s for frame %d" % (name, frame))


if __name__ == "__main__":
    main()
