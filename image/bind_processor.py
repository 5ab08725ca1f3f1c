"""The image processor: the interface IImageProcessor and the value class ImageProcessor.
The ImageProcessor_ functions keep the interpreter lock (the class can be subclassed in
Python), so conversions through them hold it; the IImageProcessor_ ones release it.

Python subclasses are directors: the SDK reaches their overrides."""
from model import Class, Function, Param

IMG = "Corvantis::ImagePtr"
P = Param


def processor_methods(keep_lock, flag_name):
    def F(name, params=(), result="void", const=False):
        # the subclassable class forwards its virtual methods to Python overrides
        return Function(name, list(params), result=result, const=const, keep_lock=keep_lock,
                        director=keep_lock)

    src = P("srcImage", f"{IMG} const &")
    dst = P("destImage", f"{IMG} &")
    fmt = P("destFormat", "Corvantis::PixelFormatEnums")
    lst = P("srcImageList", "Corvantis::ImageList const &")
    gamma = P("gamma", "float")
    flag = P(flag_name, "bool", "False")
    return [
        F("SetColorProcessing", [P("colorAlgorithm", "Corvantis::ColorProcessingAlgorithm")]),
        F("GetColorProcessing", [], "Corvantis::ColorProcessingAlgorithm", const=True),
        F("SetNumDecompressionThreads", [P("numThreads", "unsigned int")]),
        F("GetNumDecompressionThreads", [], "unsigned int", const=True),
        F("Convert", [src, fmt], IMG, const=True),
        F("Convert", [src, dst, fmt], const=True),
        F("Convert", [lst, fmt], IMG, const=True),
        F("Convert", [lst, dst, fmt], const=True),
        F("ApplyGamma", [src, gamma, flag], IMG, const=True),
        F("ApplyGamma", [src, dst, gamma, flag], const=True),
    ]


IPROCESSOR = Class("Corvantis::IImageProcessor", "IImageProcessor", abstract=True,
                   methods=processor_methods(False, "isGammaInverse"))

PROCESSOR = Class(
    "Corvantis::ImageProcessor", "ImageProcessor", bases=["Corvantis::IImageProcessor"], director=True,
    ctors=[[P("_self", "PyObject *")],
           [P("_self", "PyObject *"), P("processor", "Corvantis::ImageProcessor const &")]],
    methods=processor_methods(True, "applyGammaInverse"))

CLASSES = [IPROCESSOR, PROCESSOR]
