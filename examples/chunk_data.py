"""Chunk data: per-image facts (frame ID, exposure, gain, ...) the camera sends with each image."""
import sys

import PyCorv


def has_chunks(cam: PyCorv.CameraPtr) -> bool:
    nodemap = cam.GetNodeMap()
    return all(PyCorv.IsWritable(nodemap[n]) for n in ("ChunkModeActive", "ChunkSelector", "ChunkEnable")
               if n in nodemap) and "ChunkModeActive" in nodemap


def main(count: int = 3) -> int:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            if not has_chunks(cam):
                print("this camera sends no chunk data")
                return 2
            cam.Width.SetValue(min(160, cam.Width.GetMax()))
            cam.Height.SetValue(min(120, cam.Height.GetMax()))
            cam.ChunkModeActive.SetValue(True)
            # choose the chunks: select each one, then enable it
            for chunk in (PyCorv.ChunkSelector.FrameID, PyCorv.ChunkSelector.ExposureTime,
                          PyCorv.ChunkSelector.Gain, PyCorv.ChunkSelector.Timestamp):
                cam.ChunkSelector.SetValue(chunk)
                cam.ChunkEnable.SetValue(True)
            try:
                for image in cam.images(count=count, timeout=2000):
                    if not image.HasChunkData():
                        print(image, "without chunk data")
                        continue
                    chunks = image.GetChunkData()  # valid while the image is
                    print("%r: chunk frame %d, exposure %.0f us, gain %.1f dB, timestamp %d" % (
                        image, chunks.GetFrameID(), chunks.GetExposureTime(), chunks.GetGain(),
                        chunks.GetTimestamp()))
            finally:
                cam.ChunkModeActive.SetValue(False)
    return 0


if __name__ == "__main__":
    sys.exit(main(*(int(a) for a in sys.argv[1:2])))
