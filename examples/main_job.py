"""The main job: an acquisition from every emulated camera.

For each camera: initialise it, choose a pixel format that saves as PNG as it is (Mono8 for
monochrome sensors, RGB8 for colour ones), grab a few frames, save them as PNG files into the
output folder and print a summary.

    python3 examples/main_job.py [--out DIR] [--frames N] [--width W --height H]
"""
import argparse
import os
import sys
import time

import PyCorv


def pick_format(cam):
    """RGB8 when the camera offers it, else Mono8 (both save as PNG without conversion)."""
    pf = cam.PixelFormat
    for fmt in (PyCorv.PixelFormat_RGB8, PyCorv.PixelFormat_Mono8):
        entry = pf.GetEntry(fmt)
        if entry is not None and entry.GetAccessMode() in (PyCorv.RO, PyCorv.RW):
            return fmt
    return pf.GetValue()


def acquire(cam, out, frames, width, height):
    serial = cam.TLDevice.DeviceSerialNumber.GetValue()
    model = cam.TLDevice.DeviceModelName.GetValue()
    cam.Init()
    try:
        fmt = pick_format(cam)
        cam.PixelFormat.SetValue(fmt)
        if width:
            cam.Width.SetValue(min(width, cam.Width.GetMax()))
        if height:
            cam.Height.SetValue(min(height, cam.Height.GetMax()))
        cam.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
        start = time.perf_counter()
        cam.BeginAcquisition()
        saved, ids = [], []
        try:
            for streamed in range(frames):
                img = cam.GetNextImage(2000)
                try:
                    if img.IsIncomplete():
                        print("  frame %d incomplete (%s)" % (img.GetFrameID(),
                              PyCorv.Image.GetImageStatusDescription(img.GetImageStatus())))
                        continue
                    ids.append(img.GetFrameID())
                    path = os.path.join(out, "%s_%s_%03d.png" % (model, serial, img.GetFrameID()))
                    img.Save(path)
                    saved.append(path)
                    size = (img.GetWidth(), img.GetHeight(), img.GetPixelFormatName())
                finally:
                    img.Release()
        finally:
            cam.EndAcquisition()
        elapsed = time.perf_counter() - start
        lost = cam.TLStream.StreamLostFrameCount.GetValue()
        print("%s %s: %d frames %dx%d %s, IDs %s, %d lost, %.1f ms" % (
            model, serial, len(saved), size[0], size[1], size[2], ids, lost, 1000 * elapsed))
        return saved
    finally:
        cam.DeInit()


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default="out", help="folder for the PNG files (default ./out)")
    ap.add_argument("--frames", type=int, default=3, help="frames per camera (default 3)")
    ap.add_argument("--width", type=int, default=640)
    ap.add_argument("--height", type=int, default=480)
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)

    print("PyCorv %s on Corvantis SDK %d.%d.%d.%d" % ((PyCorv.__version__,) + tuple(
        getattr(PyCorv.System.GetInstance().GetLibraryVersion(), f) for f in ("major", "minor", "type", "build"))))
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    ifaces = system.GetInterfaces()
    print("Interfaces: %d, cameras: %d" % (ifaces.GetSize(), cams.GetSize()))
    ifaces.Clear()
    files = []
    failures = 0
    for i in range(cams.GetSize()):
        cam = cams.GetByIndex(i)
        try:
            files += acquire(cam, args.out, args.frames, args.width, args.height)
        except PyCorv.CorvantisException as e:
            failures += 1
            print("camera %d failed: %s" % (i, e), file=sys.stderr)
        del cam
    cams.Clear()
    del cams
    system.ReleaseInstance()
    print("Saved %d PNG files in %s" % (len(files), os.path.abspath(args.out)))
    return 1 if failures else 0


if __name__ == "__main__":
    raise SystemExit(main())
