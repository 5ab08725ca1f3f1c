"""Chunk data of images (IChunkData, ChunkData) and the inference bounding boxes they carry
(InferenceBoundingBoxResult). Every getter raises the SDK's error for a chunk the camera did
not send, and for chunk data whose image was released.

Hand-written (chunk.cpp): the image handle's GetChunkData, whose result keeps a copy of the
handle so that the image outlives the chunk data read from it."""
from model import Class, Function, Param

SOURCES = []

FLOAT = ["BlackLevel", "ExposureTime", "Gain", "CompressionRatio", "TimerValue",
         "Scan3dCoordinateScale", "Scan3dCoordinateOffset", "Scan3dInvalidDataValue",
         "Scan3dAxisMin", "Scan3dAxisMax", "Scan3dTransformValue",
         "Scan3dCoordinateReferenceValue", "InferenceConfidence"]
BOOL = ["SerialReceiveOverflow", "ModeActive", "Enable", "Scan3dInvalidDataFlag"]
# slot order of IChunkData after SetChunks
ORDER = ["BlackLevel", "FrameID", "LineStatusAll", "SerialData", "CurrentDatarate", "ExposureTime",
         "SerialReceiveOverflow", "Timestamp", "ModeActive", "ExposureEndLineStatusAll", "Width",
         "Image", "Height", "Gain", "SequencerSetActive", "CompressionRatio", "CRC", "OffsetX",
         "OffsetY", "Enable", "CompressionMode", "SerialDataLength", "PartSelector",
         "PixelDynamicRangeMin", "PixelDynamicRangeMax", "TimestampLatchValue", "CounterValue",
         "TimerValue", "ScanLineSelector", "EncoderValue", "LinePitch", "TransferBlockID",
         "TransferQueueCurrentBlockCount", "StreamChannelID", "Scan3dCoordinateScale",
         "Scan3dCoordinateOffset", "Scan3dInvalidDataFlag", "Scan3dInvalidDataValue",
         "Scan3dAxisMin", "Scan3dAxisMax", "Scan3dTransformValue",
         "Scan3dCoordinateReferenceValue", "InferenceFrameId", "InferenceResult",
         "InferenceConfidence", "InferenceBoundingBoxResult"]


def result_of(name):
    if name in FLOAT:
        return "double"
    if name in BOOL:
        return "bool"
    if name == "SerialData":
        return "unsigned char *"
    if name == "InferenceBoundingBoxResult":
        return "Corvantis::InferenceBoundingBoxResult"
    return "int64_t"


def chunk_methods():
    ms = [Function("SetChunks", [Param("pNodeMap", "Corvantis::GenApi::INodeMap *")],
                   doc="Writes the chunks into the chunk nodes (ChunkFrameID, ...) of a node map.")]
    for n in ORDER:
        doc = None
        if n == "SerialData":
            doc = "Pointer to GetSerialDataLength() bytes inside the chunk data (valid while it lives)."
        elif n == "InferenceBoundingBoxResult":
            doc = "The bounding boxes of on-camera inference, an independent copy."
        ms.append(Function("Get" + n, result=result_of(n), const=True, doc=doc))
    return ms


BOX_RESULT = Class(
    "Corvantis::InferenceBoundingBoxResult", "InferenceBoundingBoxResult",
    ctors=[[], [Param("data", "uint8_t const *"), Param("lengthInBytes", "int64_t const")],
           [Param("other", "Corvantis::InferenceBoundingBoxResult const &")]],
    methods=[
        Function("GetVersion", result="int8_t", const=True),
        Function("GetBoxCount", result="int16_t", const=True),
        Function("GetBoxSize", result="int8_t", const=True),
        Function("GetBoxAt", [Param("index", "uint16_t const")], result="Corvantis::InferenceBoundingBox",
                 const=True, doc="A copy of box index; beyond the box count the SDK raises."),
    ],
    doc="Bounding boxes of an inference chunk. Built from raw bytes, the caller vouches that data "
        "points to lengthInBytes readable bytes.")

CLASSES = [
    Class("Corvantis::IChunkData", "IChunkData", methods=chunk_methods(), abstract=True),
    Class("Corvantis::ChunkData", "ChunkData", bases=["Corvantis::IChunkData"], methods=chunk_methods(),
          ctors=[[], [Param("src", "Corvantis::ChunkData const &")]]),
    BOX_RESULT,
]
