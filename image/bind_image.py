"""Image objects: the interface IImage, the concrete Image with its static Create, Load and
GetImageStatusDescription, and the pixel data as numpy arrays.

Image data arguments (pData of Create and ResetImage) are numpy arrays whose bytes become
the image; the holder (image_data.h) refuses other objects with SDK error -1009 and an
array shorter than the image with the same error, before the SDK is called. The arrays of
GetNDArray and GetData are hand-written (arrays.cpp)."""
from model import Class, Function, Param

SOURCES = ["arrays.cpp", "chunk.cpp"]
INCLUDES = ["image/image_data.h"]
# opaque to Python: no function creates one
TYPES = ["Corvantis::ImageStatistics *"]

IMG = "Corvantis::ImagePtr"
DATA = "holder:corv_img::ImageDataArg"
FROM_EXT = "CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT"


def geometry():
    return [Param("width", "size_t"), Param("height", "size_t"), Param("offsetX", "size_t"),
            Param("offsetY", "size_t"), Param("pixelFormat", "Corvantis::PixelFormatEnums",
                                              doc_type="PixelFormatEnums")]


def data_params(payload: bool):
    ps = geometry() + [Param("pData", "void *", conv=DATA, doc_type="numpy.ndarray")]
    if payload:
        ps += [Param("dataPayloadType", "Corvantis::TLPayloadType"), Param("dataSize", "size_t")]
    return ps


def getter(name, result, doc=None, const=True):
    return Function(name, result=result, const=const, doc=doc)


FILE_OPTIONS = ["PNGOption", "PPMOption", "PGMOption", "TIFFOption", "JPEGOption", "JPG2Option",
                "BMPOption", "SIOption"]


def methods(iface=False):
    """The instance methods shared by IImage, Image and the image handle's forwarders
    (iface: IImage's, which the handle forwards)."""
    name = Param("pFilename", "char const *")
    saves = [Function("Save", [name, Param("format", "Corvantis::ImageFileFormat", default=FROM_EXT,
                                           cdefault="Corvantis::" + FROM_EXT)], const=True,
                      doc="Saves the image to a file; the format follows the file extension unless "
                          "given.")]
    for i, opt in enumerate(FILE_OPTIONS):
        # None as the option reads as a null reference of the first record
        saves.append(Function("Save", [name, Param("pOption", f"Corvantis::{opt} &",
                                                   none="accept" if i == 0 else "refuse")], const=True))
    return [
        getter("GetColorProcessing", "Corvantis::ColorProcessingAlgorithm"),
        Function("ResetImage", geometry()),
        Function("ResetImage", data_params(False),
                 call="corv_img::reset_image({self}, {a1}, {a2}, {a3}, {a4}, {a5}, {a6})"),
        Function("ResetImage", data_params(True),
                 call="corv_img::reset_image({self}, {a1}, {a2}, {a3}, {a4}, {a5}, {a6}, {a7}, {a8})",
                 doc="Gives the image a new geometry and pixel format, with zero pixels or with the bytes "
                     "of a numpy array (refused with error -1009 when it is shorter than the image)."),
        Function("Release", doc="Gives an image of a stream back to its camera; it no longer counts as "
                                "in use."),
        getter("GetID", "uint64_t"),
        getter("GetStreamIndex", "uint64_t"),
        getter("GetPrivateData", "void *"),
        getter("GetDataAbsoluteMax", "float"),
        getter("GetDataAbsoluteMin", "float"),
        getter("GetBufferSize", "size_t"),
        Function("DeepCopy", [Param("pSrcImage", f"{IMG} const", doc_type="ImagePtr")],
                 doc="Makes this image a copy of pSrcImage."),
        getter("GetWidth", "size_t"),
        getter("GetHeight", "size_t"),
        getter("GetStride", "size_t"),
        getter("GetBitsPerPixel", "size_t"),
        getter("GetNumChannels", "size_t"),
        getter("GetXOffset", "size_t"),
        getter("GetYOffset", "size_t"),
        getter("GetXPadding", "size_t"),
        getter("GetYPadding", "size_t"),
        getter("GetFrameID", "uint64_t"),
        getter("GetImagePayloadType", "Corvantis::ImagePayloadType"),
        getter("GetPayloadType", "size_t"),
        getter("GetTLPayloadType", "Corvantis::TLPayloadType"),
        getter("GetTLPixelFormat", "uint64_t"),
        getter("GetTLPixelFormatNamespace", "Corvantis::TLPixelFormatNamespace"),
        getter("GetPixelFormatName", "Corvantis::GenICam::gcstring"),
        getter("GetPixelFormat", "Corvantis::PixelFormatEnums"),
        getter("GetPixelFormatIntType", "Corvantis::PixelFormatIntType"),
        getter("IsIncomplete", "bool"),
        getter("GetValidPayloadSize", "size_t"),
        getter("GetChunkLayoutId", "uint64_t"),
        getter("GetTimeStamp", "uint64_t"),
    ] + saves + [
        Function("GetChunkData", result="Corvantis::ChunkData const &", const=True,
                 custom="_wrap_IImage_GetChunkData" if iface else None,
                 doc="The image's chunk data (valid while the image lives; refused once it is "
                     "released)."),
        Function("CalculateStatistics", [Param("pStatistics", "Corvantis::ImageStatistics &")]),
        getter("HasCRC", "bool"),
        getter("HasChunkData", "bool"),
        getter("CheckCRC", "bool"),
        getter("GetImageSize", "size_t"),
        getter("IsInUse", "bool", const=False),
        getter("GetImageStatus", "Corvantis::ImageStatus"),
        getter("IsCompressed", "bool"),
    ]


ARRAY_METHODS = [
    Function("GetData", result="PyObject *", const=True, custom="_wrap_IImage_GetData", flags=1,
             result_doc_type="numpy.ndarray",
             doc="A new read-only one-dimensional numpy array holding a copy of the image data."),
    Function("GetNDArray", result="PyObject *", const=True, custom="_wrap_IImage_GetNDArray",
             result_doc_type="numpy.ndarray",
             doc="A new read-only numpy array holding a copy of the pixels: (height, width) for one "
                 "channel, (height, width, channels) otherwise."),
    Function("CalculateChannelStatistics", [Param("channel", "int")], result="ChannelStatistics",
             custom="_wrap_IImage_CalculateChannelStatistics", flags=1,
             doc="Computes one statistics channel: ranges, minimum, maximum, mean and a numpy copy of "
                 "its histogram."),
]


def creates():
    return [
        Function("Create", result=IMG, static=True),
        Function("Create", [Param("image", f"{IMG} const", doc_type="ImagePtr")], result=IMG, static=True),
        Function("Create", data_params(False), result=IMG, static=True,
                 call="corv_img::create_image({a1}, {a2}, {a3}, {a4}, {a5}, {a6})"),
        Function("Create", data_params(True), result=IMG, static=True,
                 call="corv_img::create_image({a1}, {a2}, {a3}, {a4}, {a5}, {a6}, {a7}, {a8})",
                 doc="Creates a new Image object, either using a default constructor, copied from another "
                     "ImagePtr, or using width, height,\noffset_x, offset_y, pixel format, and a NumPy array "
                     "containing 8-bit unsigned ints representing the image data\n(replaces the void* pData "
                     "argument).\n"),
        Function("Load", [Param("pFilename", "char const *"),
                          Param("format", "Corvantis::ImageFileFormat", default=FROM_EXT,
                                cdefault="Corvantis::" + FROM_EXT)],
                 result=IMG, static=True, doc="Reads an image file."),
        Function("GetImageStatusDescription", [Param("status", "Corvantis::ImageStatus")],
                 result="char const *", static=True),
    ]


# Images are owned by their handles: no delete_ function may free one through a borrowed
# pointer.
CLASSES = [
    Class("Corvantis::IImage", "IImage", methods=methods(True) + ARRAY_METHODS, abstract=True, dtor=False),
    Class("Corvantis::Image", "Image", bases=["Corvantis::IImage"], methods=methods() + creates(),
          dtor=False),
]


def _pixel_format_table(load):
    rows = load.pixel_formats()
    if [p.value for p in rows] != list(range(len(rows))):
        raise ValueError("pixel formats must be numbered 0, 1, 2, ...")
    lines = ["// Per PixelFormatEnums value: storage bits per pixel, and whether GetNDArray takes it.",
             "#pragma once", "", "namespace corv_img {", "",
             "struct PixelFormatRow {", "  unsigned short bpp;", "  bool array;", "};", "",
             "static const PixelFormatRow kPixelFormats[] = {"]
    lines += [f"    {{{p.bpp}, {'true' if p.array else 'false'}}},  // {p.name}" for p in rows]
    lines += ["};", f"constexpr int kPixelFormatCount = {len(rows)};", "", "}  // namespace corv_img", ""]
    return "\n".join(lines)


GENERATED = {"image_pixel_formats.h": _pixel_format_table}
