"""ImageUtilityStereo (its static functions and its two static depth thresholds) and the
point cloud (IPointCloud, PointCloud).

The flat accessors of the thresholds are hand-written in runtime/cvar.cpp (they share the
cvar conversions); the generator only lists them in the method table under these names
(getter: positional tuple; setter: one object; empty docstrings).

PointCloud_ functions keep the interpreter lock (the class can be subclassed in Python);
its GetPointCloudData is protected and reachable only from a subclass's override
(processing.cpp)."""
from model import Class, Function, Member, Param

SOURCES = ["processing.cpp"]
TYPES = ["Corvantis::IPointCloud::PointCloudData *"]

IMG = "Corvantis::ImagePtr"
P = Param
DISP = P("disparityImage", f"{IMG} const &")
PARAMS = P("stereoCameraParameters", "Corvantis::StereoCameraParameters const &")
SPECKLE = [P("maxSpeckleSize", "int"), P("speckleThreshold", "int"), P("disparityScaleFactor", "float"),
           P("invalidDataValue", "float")]


def OUT(name):
    return P(name, "float &", none="accept")


def static(name, params, result="void"):
    return Function(name, list(params), result=result, static=True)


STEREO = Class("Corvantis::ImageUtilityStereo", "ImageUtilityStereo", ctors=[[]], members=[
    Member("maxDepthThresholdInMm", "uint16_t", static=True,
           custom_get="_wrap_ImageUtilityStereo_maxDepthThresholdInMm_get",
           custom_set="_wrap_ImageUtilityStereo_maxDepthThresholdInMm_set"),
    Member("maxDepthThresholdInMeter", "uint16_t", static=True,
           custom_get="_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_get",
           custom_set="_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_set"),
], methods=[
    static("IsStereoCamera", [P("pCamera", "Corvantis::CameraPtr")], "bool"),
    static("FilterSpeckles", [DISP] + SPECKLE, IMG),
    static("FilterSpecklesFromImage", [P("disparityImage", f"{IMG} &")] + SPECKLE),
    static("Compute3DPointFromPixel", [P("disparity", "uint16_t"), PARAMS,
                                       P("stereo3DPoint", "Corvantis::Stereo3DPoint &")], "bool"),
    static("ComputePointCloud", [DISP, P("rectifiedImage", f"{IMG} const &"),
                                 P("pointCloudParameters", "Corvantis::PointCloudParameters const &"), PARAMS],
           "Corvantis::PointCloud"),
    static("ComputePointCloud", [DISP, P("rectifiedImage", f"{IMG} const &"),
                                 P("pointCloudParameters", "Corvantis::PointCloudParameters const &"), PARAMS,
                                 P("pointCloud", "Corvantis::PointCloud &")]),
    static("ComputeDistanceToPoint", [DISP, P("stereoParam", "Corvantis::StereoCameraParameters const &"),
                                      P("imagePixel", "Corvantis::ImagePixel const &"),
                                      P("distance", "float &")], "bool"),
    static("ComputeDistanceBetweenPoints", [DISP, P("stereoParam", "Corvantis::StereoCameraParameters const &"),
                                            P("imagePixel1", "Corvantis::ImagePixel const &"),
                                            P("ImagePixel2", "Corvantis::ImagePixel const &"),
                                            P("distance", "float &")], "bool"),
    # the float outputs pass the overload test when None, to meet the null-reference error
    static("CreateDepthImage", [DISP, PARAMS, P("invalidDepthVal", "uint16_t"), OUT("minDepthVal"),
                                OUT("maxDepthVal")], IMG),
    static("CreateDepthImage", [DISP, PARAMS, P("invalidDepthVal", "uint16_t"), P("depthImage", f"{IMG} &"),
                                OUT("minDepthVal"), OUT("maxDepthVal")]),
])


def cloud_methods(keep_lock, with_data):
    def F(name, params=(), result="void", const=False, **kw):
        return Function(name, list(params), result=result, const=const, keep_lock=keep_lock,
                        director=keep_lock, **kw)

    out = []
    if with_data:
        out.append(F("GetPointCloudData", [], "Corvantis::IPointCloud::PointCloudData *", const=True))
    return out + [
        F("AddPoint", [P("point", "Corvantis::Stereo3DPoint")]),
        F("GetPoint", [P("index", "unsigned int")], "Corvantis::Stereo3DPoint", const=True),
        F("GetNumPoints", [], "size_t", const=True),
        F("SavePointCloudAsPly", [P("filename", "char const *")], const=True),
        F("LoadPointCloudFromPly", [P("filename", "char const *")]),
        F("PrintPoints", [P("numPointsToPrint", "unsigned int")], const=True),
    ]


IPOINTCLOUD = Class("Corvantis::IPointCloud", "IPointCloud", abstract=True,
                    methods=cloud_methods(False, True))

POINTCLOUD = Class("Corvantis::PointCloud", "PointCloud", bases=["Corvantis::IPointCloud"], director=True,
                   ctors=[[P("_self", "PyObject *")]],
                   methods=[Function("GetPointCloudData", [], result="Corvantis::IPointCloud::PointCloudData *",
                                     const=True, keep_lock=True, director=True, protected=True)]
                   + cloud_methods(True, False))

CLASSES = [STEREO, IPOINTCLOUD, POINTCLOUD]
