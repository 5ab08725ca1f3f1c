"""ImageUtilityStereo: the class and its two static depth thresholds. The image utility
functions of the class are added to this description with the utilities.

The flat accessors of the thresholds are hand-written in runtime/cvar.cpp (they share the
cvar conversions); the generator only lists them in the method table under these names
(getter: positional tuple; setter: one object; empty docstrings)."""
from model import Class, Member

CLASSES = [
    Class("Corvantis::ImageUtilityStereo", "ImageUtilityStereo", ctors=[[]], members=[
        Member("maxDepthThresholdInMm", "uint16_t", static=True,
               custom_get="_wrap_ImageUtilityStereo_maxDepthThresholdInMm_get",
               custom_set="_wrap_ImageUtilityStereo_maxDepthThresholdInMm_set"),
        Member("maxDepthThresholdInMeter", "uint16_t", static=True,
               custom_get="_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_get",
               custom_set="_wrap_ImageUtilityStereo_maxDepthThresholdInMeter_set"),
    ]),
]
