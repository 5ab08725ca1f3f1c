"""Chunk data of the emulated cameras: the chunks enabled with ChunkSelector/ChunkEnable come
with each frame and hold the frame's real settings; a chunk not sent, or chunk data of a
released image, raises; inference bounding boxes parse from their raw block."""
import gc
import zlib

import numpy as np
import pytest

import _PyCorv
import PyCorv
from camera_rig import COLOR, MONO, Rig

E = PyCorv.CorvantisException


class ChunkRig(Rig):
    def enable(self, *names):
        cam = self.cam
        cam.ChunkModeActive.SetValue(True)
        for n in names:
            cam.ChunkSelector.SetValue(getattr(PyCorv, "ChunkSelector_" + n))
            cam.ChunkEnable.SetValue(True)

    def frame(self):
        self.cam.BeginAcquisition()
        img = self.cam.GetNextImage(2000)
        return img


@pytest.fixture
def rig(request):
    r = ChunkRig(getattr(request, "param", MONO))
    r.cam.Width.SetValue(64)
    r.cam.Height.SetValue(24)
    yield r
    r.close()


def test_chunks_hold_the_frames_settings(rig):
    cam = rig.cam
    cam.OffsetX.SetValue(8)
    cam.OffsetY.SetValue(4)
    cam.ExposureTime.SetValue(2500.0)
    cam.Gain.SetValue(6.0)
    rig.enable("FrameID", "Timestamp", "ExposureTime", "Gain", "Width", "Height", "OffsetX", "OffsetY",
               "CRC", "LineStatusAll", "SequencerSetActive")
    imgs = [rig.frame()]
    imgs.append(cam.GetNextImage(2000))
    for img in imgs:
        assert img.HasChunkData()
        cd = img.GetChunkData()
        assert cd.GetFrameID() == img.GetFrameID()
        assert cd.GetTimestamp() == img.GetTimeStamp()
        assert cd.GetExposureTime() == pytest.approx(2500.0)
        assert cd.GetGain() == pytest.approx(6.0)
        assert (cd.GetWidth(), cd.GetHeight(), cd.GetOffsetX(), cd.GetOffsetY()) == (64, 24, 8, 4)
        assert cd.GetCRC() == zlib.crc32(img.GetData().tobytes())
        assert img.HasCRC() and img.CheckCRC()
        assert cd.GetLineStatusAll() == cam.LineStatusAll.GetValue()
        assert cd.GetCounterValue() == 0 and cd.GetSequencerSetActive() == 0
        assert cd.GetScan3dCoordinateScale() == pytest.approx(cam.Scan3dCoordinateScale.GetValue())
        assert cd.GetModeActive() and cd.GetEnable()
    assert imgs[1].GetChunkData().GetFrameID() == imgs[0].GetChunkData().GetFrameID() + 1
    # the copy is independent of the image; SetChunks fills the camera's chunk nodes
    cd = imgs[1].GetChunkData()
    copy = PyCorv.ChunkData(cd)
    cd.SetChunks(cam.GetNodeMap())
    assert cam.ChunkFrameID.GetValue() == cd.GetFrameID()
    assert cam.ChunkExposureTime.GetValue() == pytest.approx(2500.0)
    for img in imgs:
        img.Release()
    assert copy.GetFrameID() == imgs[1].GetFrameID()


@pytest.mark.parametrize("getter", ["GetHeight", "GetGain", "GetEncoderValue", "GetInferenceResult",
                                    "GetInferenceBoundingBoxResult", "GetSerialData", "GetCRC"])
def test_chunk_not_sent_raises(rig, getter):
    rig.enable("Width")
    img = rig.frame()
    cd = img.GetChunkData()
    with pytest.raises(E, match="was not sent") as ei:
        getattr(cd, getter)()
    assert ei.value.errorcode == PyCorv.CORVANTIS_ERR_NOT_AVAILABLE
    img.Release()


def test_chunk_mode_off_and_fresh_chunk_data():
    fresh = PyCorv.ChunkData()
    with pytest.raises(E, match="FrameID was not sent"):
        fresh.GetFrameID()
    assert not fresh.GetModeActive()
    with pytest.raises(E):
        fresh.SetChunks(None)


def test_chunk_mode_off_sends_nothing(rig):
    img = rig.frame()  # ChunkEnable alone does nothing without ChunkModeActive
    assert not img.HasChunkData()
    with pytest.raises(E):
        img.GetChunkData()
    img.Release()


def test_chunk_data_of_a_released_or_dropped_image(rig):
    rig.enable("FrameID")
    img = rig.frame()
    cd = img.GetChunkData()
    frame = cd.GetFrameID()
    img.Release()
    with pytest.raises(E, match="image was released"):
        cd.GetFrameID()
    # the view keeps its image: dropping the handle leaves it readable until release
    img = rig.cam.GetNextImage(2000)
    cd = img.GetChunkData()
    del img
    gc.collect()
    assert cd.GetFrameID() == frame + 1
    cd._image.Release()
    with pytest.raises(E, match="image was released"):
        cd.GetFrameID()


@pytest.mark.parametrize("rig", [COLOR], indirect=True)
def test_inference_chunks(rig):
    rig.enable("FrameID")  # inference chunks come with every frame in chunk mode
    img = rig.frame()
    cd = img.GetChunkData()
    f = cd.GetFrameID()
    assert cd.GetInferenceFrameId() == f
    assert cd.GetInferenceResult() == f % 4
    assert cd.GetInferenceConfidence() == pytest.approx(0.5 + 0.01 * (f % 50))
    for res in (cd.GetInferenceBoundingBoxResult(), _PyCorv.IChunkData_GetInferenceBoundingBoxResult(cd)):
        assert isinstance(res, PyCorv.InferenceBoundingBoxResult)
        assert (res.GetVersion(), res.GetBoxCount(), res.GetBoxSize()) == (1, 3, 18)
        rect, circle, rot = (res.GetBoxAt(i) for i in range(3))
        assert rect.boxType == PyCorv.INFERENCE_BOX_TYPE_RECTANGLE and rect.classId == f % 4
        assert (rect.rect.topLeftXCoord, rect.rect.topLeftYCoord,
                rect.rect.bottomRightXCoord, rect.rect.bottomRightYCoord) == (8, 3, 32, 12)
        assert circle.boxType == PyCorv.INFERENCE_BOX_TYPE_CIRCLE
        assert (circle.circle.centerXCoord, circle.circle.centerYCoord, circle.circle.radius) == (32, 12, 6)
        assert rot.boxType == PyCorv.INFERENCE_BOX_TYPE_ROTATED_RECTANGLE
        assert rot.rotatedRect.rotationAngle == f * 15 % 360
        assert rect.confidence == pytest.approx(0.9)
        with pytest.raises(E, match="beyond the box count"):
            res.GetBoxAt(3)
        with pytest.raises(OverflowError):
            res.GetBoxAt(65536)
    img.Release()


def test_inference_chunks_need_an_inference_model(rig):
    rig.enable("Width")
    img = rig.frame()
    with pytest.raises(E, match="InferenceResult was not sent"):
        img.GetChunkData().GetInferenceResult()
    img.Release()


def test_bounding_box_result_from_bytes():
    res = PyCorv.InferenceBoundingBoxResult()
    assert (res.GetBoxCount(), res.GetVersion()) == (0, 0)
    with pytest.raises(E):
        res.GetBoxAt(0)
    with pytest.raises(E, match="no data"):
        PyCorv.InferenceBoundingBoxResult(None, 8)
    copy = PyCorv.InferenceBoundingBoxResult(res)
    assert copy.GetBoxCount() == 0
