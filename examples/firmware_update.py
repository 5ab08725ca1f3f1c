"""Firmware update of an emulated camera, with progress from the updater's callbacks.

The emulated cameras take firmware files of this layout (little-endian): "CORVFW01", the
model and the version (each NUL-padded to 32 bytes), the payload length, the payload, then
the CRC-32 of everything before it. The update lasts for the process: a new discovery in a
new process finds the camera at its power-on firmware."""
import ctypes
import os
import struct
import sys
import tempfile
import zlib

import PyCorv

PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)
MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)


def firmware_file(folder: str, model: str, version: str) -> str:
    payload = bytes(range(256)) * 16
    head = b"CORVFW01" + model.encode().ljust(32, b"\0") + version.encode().ljust(32, b"\0")
    body = head + struct.pack("<I", len(payload)) + payload
    path = os.path.join(folder, "%s-%s.cfw" % (model, version))
    with open(path, "wb") as f:
        f.write(body + struct.pack("<I", zlib.crc32(body)))
    return path


def firmware_of(serial: str) -> str:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras().GetBySerial(serial) as cam:
            return cam.DeviceFirmwareVersion.GetValue()


def main(version: str = "4.3.0.12") -> None:
    with PyCorv.System.GetInstance() as system:
        cam = system.GetCameras()[0]
        serial, model = cam.TLDevice.DeviceSerialNumber.GetValue(), cam.TLDevice.DeviceModelName.GetValue()
    print("camera %s (%s) runs firmware %s" % (serial, model, firmware_of(serial)))

    # the updater calls native functions: ctypes makes them from Python functions, which must
    # stay alive (kept in variables here) while the update runs
    def progress(step: bytes, percent: int, current: int, total: int) -> int:
        print("  [%3d%%] %d/%d %s" % (percent, current, total, step.decode()))
        return 0  # non-zero would stop the update

    def message(text: bytes) -> int:
        print("  updater:", text.decode())
        return 0

    on_progress, on_message = PROGRESS(progress), MESSAGE(message)
    PyCorv.CorvUpdate_SetProgCallback(ctypes.cast(on_progress, ctypes.c_void_p).value)
    PyCorv.CorvUpdate_SetMsgCallback(ctypes.cast(on_message, ctypes.c_void_p).value)
    try:
        with tempfile.TemporaryDirectory() as folder:
            rc = PyCorv.UpdateFirmwareConsole(["update", "-s", serial, "-f", firmware_file(folder, model, version)])
    finally:
        PyCorv.CorvUpdate_SetProgCallback(0)  # the functions die with this call
        PyCorv.CorvUpdate_SetMsgCallback(0)
    if rc != 0:
        sys.exit("update failed: %s" % PyCorv.GetErrorMessage())
    print("camera %s now runs firmware %s" % (serial, firmware_of(serial)))


if __name__ == "__main__":
    main()
