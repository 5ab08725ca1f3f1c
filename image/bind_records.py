"""Plain records of the image subsystem: image file options, video options, colour
correction settings, stereo records and inference boxes. Every field has a getter and
a setter; class-typed fields are read as a borrowed pointer into the record and set
by copy; reserved arrays are read as a borrowed unsigned int pointer and set by
copying the array's length from such a pointer."""
from model import Class, Member

SOURCES = ["records.cpp"]

# enum types outside the data groups the generator reads
ENUMS = ["Corvantis::InferenceBoxType"]


def reserved(n):
    return Member("reserved", f"unsigned int [{n}]")


def record(cname, pyname, members, translate=True):
    return Class(cname, pyname, ctors=[[]], ctor_translate=translate, members=members)


# Image file options (Image.Save); their constructors call nothing that can throw.
FILE_OPTIONS = [
    record("Corvantis::PNGOption", "PNGOption", [
        Member("interlaced", "bool"),
        Member("compressionLevel", "unsigned int"),
        reserved(16)], translate=False),
    record("Corvantis::PPMOption", "PPMOption", [
        Member("binaryFile", "bool"),
        reserved(16)], translate=False),
    record("Corvantis::PGMOption", "PGMOption", [
        Member("binaryFile", "bool"),
        reserved(16)], translate=False),
    record("Corvantis::TIFFOption", "TIFFOption", [
        Member("compression", "Corvantis::TIFFCompressionMethod"),
        reserved(16)], translate=False),
    record("Corvantis::JPEGOption", "JPEGOption", [
        Member("progressive", "bool"),
        Member("quality", "unsigned int"),
        reserved(16)], translate=False),
    record("Corvantis::JPG2Option", "JPG2Option", [
        Member("quality", "unsigned int"),
        reserved(16)], translate=False),
    record("Corvantis::BMPOption", "BMPOption", [
        Member("indexedColor_8bit", "bool"),
        reserved(16)], translate=False),
    record("Corvantis::SIOption", "SIOption", [
        reserved(16)], translate=False),
]

VIDEO_OPTIONS = [
    record("Corvantis::Video::AVIOption", "AVIOption", [
        Member("frameRate", "float"),
        Member("width", "unsigned int"),
        Member("height", "unsigned int"),
        reserved(192)], translate=False),
    record("Corvantis::Video::MJPGOption", "MJPGOption", [
        Member("frameRate", "float"),
        Member("quality", "unsigned int"),
        Member("width", "unsigned int"),
        Member("height", "unsigned int"),
        reserved(192)], translate=False),
    record("Corvantis::Video::H264Option", "H264Option", [
        Member("frameRate", "float"),
        Member("width", "unsigned int"),
        Member("height", "unsigned int"),
        Member("bitrate", "unsigned int"),
        Member("useMP4", "bool"),
        Member("crf", "unsigned int"),
        reserved(256)], translate=False),
]

UTILITY_RECORDS = [
    record("Corvantis::CCMSettings", "CCMSettings", [
        Member("Application", "Corvantis::CCMApplication"),
        Member("Type", "Corvantis::CCMType"),
        Member("Sensor", "Corvantis::CCMSensor"),
        Member("ColorTemperature", "Corvantis::CCMColorTemperature"),
        Member("ColorSpace", "Corvantis::CCMColorSpace"),
        # crosses as a wrapped std::string, not as text (records.cpp)
        Member("CustomCCMCode", "std::string",
               custom_get="_wrap_CCMSettings_CustomCCMCode_get",
               custom_set="_wrap_CCMSettings_CustomCCMCode_set")], translate=False),
    record("Corvantis::ImagePixel", "ImagePixel", [
        Member("u", "unsigned int"),
        Member("v", "unsigned int")]),
    record("Corvantis::Stereo3DPoint", "Stereo3DPoint", [
        Member("x", "float"),
        Member("y", "float"),
        Member("z", "float"),
        Member("r", "unsigned char"),
        Member("g", "unsigned char"),
        Member("b", "unsigned char"),
        Member("pixel", "Corvantis::ImagePixel")]),
    record("Corvantis::PointCloudParameters", "PointCloudParameters", [
        Member("decimationFactor", "unsigned int"),
        Member("ROIImageLeft", "unsigned int"),
        Member("ROIImageTop", "unsigned int"),
        Member("ROIImageRight", "unsigned int"),
        Member("ROIImageBottom", "unsigned int"),
        Member("ROIWorldCoordinatesXMin", "float"),
        Member("ROIWorldCoordinatesXMax", "float"),
        Member("ROIWorldCoordinatesYMin", "float"),
        Member("ROIWorldCoordinatesYMax", "float"),
        Member("ROIWorldCoordinatesZMin", "float"),
        Member("ROIWorldCoordinatesZMax", "float")], translate=False),
    record("Corvantis::StereoCameraParameters", "StereoCameraParameters", [
        Member("coordinateOffset", "float"),
        Member("baseline", "float"),
        Member("focalLength", "float"),
        Member("principalPointU", "float"),
        Member("principalPointV", "float"),
        Member("disparityScaleFactor", "float"),
        Member("invalidDataValue", "float"),
        Member("invalidDataFlag", "bool")], translate=False),
]

INFERENCE_RECORDS = [
    record("Corvantis::InferenceBoxRect", "InferenceBoxRect", [
        Member("topLeftXCoord", "int16_t"),
        Member("topLeftYCoord", "int16_t"),
        Member("bottomRightXCoord", "int16_t"),
        Member("bottomRightYCoord", "int16_t")]),
    record("Corvantis::InferenceBoxCircle", "InferenceBoxCircle", [
        Member("centerXCoord", "int16_t"),
        Member("centerYCoord", "int16_t"),
        Member("radius", "int16_t")]),
    record("Corvantis::InferenceBoxRotatedRect", "InferenceBoxRotatedRect", [
        Member("topLeftXCoord", "int16_t"),
        Member("topLeftYCoord", "int16_t"),
        Member("bottomRightXCoord", "int16_t"),
        Member("bottomRightYCoord", "int16_t"),
        Member("rotationAngle", "int16_t")]),
    record("Corvantis::InferenceBoundingBox", "InferenceBoundingBox", [
        Member("boxType", "Corvantis::InferenceBoxType"),
        Member("classId", "int16_t"),
        Member("confidence", "float"),
        Member("rect", "Corvantis::InferenceBoxRect"),
        Member("circle", "Corvantis::InferenceBoxCircle"),
        Member("rotatedRect", "Corvantis::InferenceBoxRotatedRect")]),
    record("Corvantis::DeviceEventInferenceData", "DeviceEventInferenceData", [
        Member("result", "uint32_t"),
        Member("confidence", "float"),
        Member("frameID", "uint64_t")]),
    record("Corvantis::DeviceEventExposureEndData", "DeviceEventExposureEndData", [
        Member("frameID", "uint64_t")]),
]

CLASSES = FILE_OPTIONS + VIDEO_OPTIONS + UTILITY_RECORDS + INFERENCE_RECORDS
