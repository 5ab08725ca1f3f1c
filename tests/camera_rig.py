"""The system and one emulated camera, picked by serial number, released again by close()."""
import gc

import PyCorv

MONO, COLOR = "21100001", "21100002"  # the colour model also runs inference


class Rig:
    def __init__(self, serial=MONO, init=True):
        self.system = PyCorv.System.GetInstance()
        cams = self.system.GetCameras()
        self.cam = cams.GetBySerial(serial)
        cams.Clear()
        if init:
            self.cam.Init()

    def close(self):
        cam = self.cam
        if cam.IsStreaming():
            cam.EndAcquisition()
        if cam.IsInitialized():
            cam.DeInit()
        del self.cam, cam
        gc.collect()
        self.system.ReleaseInstance()
