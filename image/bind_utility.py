"""Image utilities: scaling and normalisation, colour correction, heat maps, polarisation,
and ChannelStatistics, the record this module defines for one channel's statistics.

Every utility function is static. Destination forms take an ImagePtr the SDK writes the
result into; the other forms return a new owned ImagePtr.

Hand-written (processing_stats.cpp): IImage_CalculateChannelStatistics and its handle
forwarder, new_ChannelStatistics, the histogram accessors."""
from model import Class, Function, Member, Param

SOURCES = ["processing_stats.cpp"]
INCLUDES = ["image/processing_stats.h"]
# new_ChannelStatistics names these unqualified types, which no function produces
TYPES = ["IImage *", "StatisticsChannel *"]

IMG = "Corvantis::ImagePtr"
SRC = Param("srcImage", f"{IMG} const &")
P = Param


def static(name, params, result="void"):
    return Function(name, list(params), result=result, static=True)


def utility(cname, pyname, methods):
    return Class(cname, pyname, ctors=[[]], methods=methods)


RANGE = P("srcDataRange", "Corvantis::SourceDataRange", "CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE",
          cdefault="Corvantis::CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE")
DEST = P("destImage", f"{IMG} &")
FMT = P("destPixelFormat", "Corvantis::PixelFormatEnums const")
MIN, MAX = P("min", "float"), P("max", "float")

IMAGE_UTILITY = utility("Corvantis::ImageUtility", "ImageUtility", [
    static("CreateScaled", [SRC, P("scalingAlg", "Corvantis::ImageScalingAlgorithm"), P("scalingFactor", "float")],
           IMG),
    static("CreateScaled", [SRC, DEST, P("scalingAlg", "Corvantis::ImageScalingAlgorithm"),
                            P("scalingFactor", "float")]),
    static("CreateNormalized", [SRC, FMT, RANGE], IMG),
    static("CreateNormalized", [SRC, MIN, MAX, RANGE], IMG),
    static("CreateNormalized", [SRC, MIN, MAX, FMT, RANGE], IMG),
    static("CreateNormalized", [SRC, DEST, RANGE]),
    static("CreateNormalized", [SRC, DEST, MIN, MAX, RANGE]),
])

SETTINGS = P("settings", "Corvantis::CCMSettings const &")
CCM = utility("Corvantis::ImageUtilityCCM", "ImageUtilityCCM", [
    static("CreateColorCorrected", [SRC, SETTINGS], IMG),
    static("CreateColorCorrected", [SRC, DEST, SETTINGS]),
    static("EncryptColorCorrectionMatrix", [P("ccmMatrixEntries", "std::string const &")], "std::string"),
    static("ColorTemperatureToString", [P("colorTemperature", "Corvantis::CCMColorTemperature")], "std::string"),
    static("TypeToString", [P("type", "Corvantis::CCMType")], "std::string"),
    static("SensorToString", [P("sensor", "Corvantis::CCMSensor")], "std::string"),
    static("ColorSpaceToString", [P("colorSpace", "Corvantis::CCMColorSpace")], "std::string"),
    static("ApplicationToString", [P("application", "Corvantis::CCMApplication")], "std::string"),
])

COLOUR = "Corvantis::HeatmapColor"
HEATMAP = utility("Corvantis::ImageUtilityHeatmap", "ImageUtilityHeatmap", [
    static("CreateHeatmap", [SRC], IMG),
    static("CreateHeatmap", [SRC, DEST]),
    static("CreateHeatmap", [SRC, P("min", "float"), P("max", "float"), P("lowColor", COLOUR),
                             P("highColor", COLOUR), P("doCheckInvalidVal", "bool"),
                             P("invalidVal", "unsigned int")], IMG),
    static("SetHeatmapColorGradient", [P("newLowColor", COLOUR), P("newHighColor", COLOUR)]),
    static("GetHeatmapColorGradient", [P("currentLowColor", f"{COLOUR} &"),
                                       P("currentHighColor", f"{COLOUR} &")]),
    static("SetHeatmapRange", [P("newLowValue", "unsigned int"), P("newHighValue", "unsigned int")]),
    static("GetHeatmapRange", [P("currentLowValue", "unsigned int &"), P("currentHighValue", "unsigned int &")]),
])

ALG = P("colorProcessingAlg", "Corvantis::ColorProcessingAlgorithm",
        "CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR",
        cdefault="Corvantis::CORVANTIS_COLOR_PROCESSING_ALGORITHM_NEAREST_NEIGHBOR")
QUAD = P("desiredQuadrant", "Corvantis::PolarizationQuadrant")


def stokes(name):
    return [static(name, [SRC, ALG], IMG), static(name, [SRC, DEST, ALG])]


POLARIZATION = utility("Corvantis::ImageUtilityPolarization", "ImageUtilityPolarization", [
    static("ExtractPolarQuadrant", [SRC, QUAD], IMG),
    static("ExtractPolarQuadrant", [SRC, P("destQuadImage", f"{IMG} &"), QUAD]),
    static("CreateGlareReduced", [SRC], IMG),
    static("CreateGlareReduced", [SRC, P("destGlareReducedImage", f"{IMG} &")]),
] + stokes("CreateStokesS0") + stokes("CreateStokesS1") + stokes("CreateStokesS2")
  + stokes("CreateDolp") + stokes("CreateAolp"))

CHANNEL_STATISTICS = Class(
    "ChannelStatistics", "ChannelStatistics",
    ctors=[[P("image", "IImage *"), P("channel", "StatisticsChannel")]],
    members=[
        Member("channel", "int"),
        Member("range_min", "unsigned int"),
        Member("range_max", "unsigned int"),
        Member("pixel_value_min", "unsigned int"),
        Member("pixel_value_max", "unsigned int"),
        Member("num_pixel_values", "unsigned int"),
        Member("pixel_value_mean", "float"),
        Member("histogram", "PyObject *", custom_get="_wrap_ChannelStatistics_histogram_get",
               custom_set="_wrap_ChannelStatistics_histogram_set"),
    ])
CHANNEL_STATISTICS.ctor_custom = "_wrap_new_ChannelStatistics"
# the record releases its histogram array: deleting it keeps the interpreter lock
CHANNEL_STATISTICS.dtor_keep_lock = True

CLASSES = [IMAGE_UTILITY, CCM, HEATMAP, POLARIZATION, CHANNEL_STATISTICS]
