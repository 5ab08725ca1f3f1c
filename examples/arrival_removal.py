"""Arrival and removal: a handler hears cameras come and go. The emulated SDK exports plug
functions that stand in for a cable being pulled and plugged in again."""
import ctypes
import threading
import time

import PyCorv


class Plugs(PyCorv.InterfaceEventHandler):
    def __init__(self) -> None:
        super().__init__()
        self.seen: list = []
        self.changed = threading.Event()

    def OnDeviceArrival(self, camera: PyCorv.CameraPtr) -> None:
        self.seen.append(("arrival", camera.GetDeviceID()))
        self.changed.set()

    def OnDeviceRemoval(self, camera: PyCorv.CameraPtr) -> None:
        self.seen.append(("removal", camera.GetDeviceID()))
        self.changed.set()


def wait_for(handler: Plugs, n: int) -> None:
    end = time.monotonic() + 5
    while len(handler.seen) < n and time.monotonic() < end:
        handler.changed.wait(0.1)
        handler.changed.clear()


def main() -> None:
    emulator = ctypes.CDLL("libCorvantis.so.4")  # emulator only: the plug functions
    with PyCorv.System.GetInstance() as system:
        serial = system.GetCameras()[-1].TLDevice.DeviceSerialNumber.GetValue().encode()
        handler = Plugs()
        system.RegisterEventHandler(handler)  # every interface's cameras
        try:
            emulator.corv_emu_unplug_camera(ctypes.c_char_p(serial))
            wait_for(handler, 1)
            print("cameras after removal:", len(system.GetCameras()))
            emulator.corv_emu_plug_camera(ctypes.c_char_p(serial))
            wait_for(handler, 2)
            print("cameras after arrival:", len(system.GetCameras()))
        finally:
            system.UnregisterEventHandler(handler)
        for what, device in handler.seen:
            print(what, device)


if __name__ == "__main__":
    main()
