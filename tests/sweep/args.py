"""Argument table of the bad-input sweep: the hostile values, the fixtures that stand for
valid arguments, and the few functions that may only see inputs that cannot block."""
import math
import re

import numpy as np

# Functions that block, end the process or act on the whole process: they get only the
# arity probes and hostile values in the first position, never a valid receiver, so
# nothing they do can wait, exit or release what later calls need.
RESTRICTED = {
    # waits for a frame: with a streaming camera and a huge timeout this blocks
    "GetNextImage", "GetNextImageSync",
    # releases the process's system object that every fixture hangs on
    "ReleaseInstance",
    # firmware update entry points: given a real serial and file they rewrite a camera
    "UpdateFirmware", "UpdateFirmwareConsole", "UpdateFirmwareGUI",
    # stands for an allocation failure the SDK cannot recover from
    "ThrowBadAlloc",
}


def restricted(name):
    return name.split("_")[-1] in RESTRICTED or name in RESTRICTED


INTS = [0, -1, 2 ** 31, 2 ** 64, -2 ** 63 - 1]
FLOATS = [math.nan, math.inf, 1e39]
STRS = ["", "caméra ✓", "a\udcff"]


class Fixtures:
    """Objects the sweep passes: hostile ones for every position, valid ones to reach the
    later positions. Built once per child."""

    def __init__(self, PyCorv, m):
        self.m = m
        self.system = PyCorv.System.GetInstance()
        self.cams = self.system.GetCameras()
        cam = self.cams.GetByIndex(0)
        cam.Init()
        self.cam = cam
        self.live_node = cam.GetNodeMap().GetNode("Width")
        # a second camera, initialised then de-initialised: its node and node map are stale
        dead = self.cams.GetByIndex(1)
        dead.Init()
        self.dead_nodemap = dead.GetNodeMap()
        self.dead_node = self.dead_nodemap.GetNode("Width")
        dead.DeInit()
        self.dead_cam = dead
        self.image = PyCorv.Image.Create(4, 3, 0, 0, PyCorv.PixelFormat_Mono8,
                                         np.arange(12, dtype=np.uint8))
        released = PyCorv.Image.Create(4, 3, 0, 0, PyCorv.PixelFormat_Mono8,
                                       np.arange(12, dtype=np.uint8))
        released.Release()
        self.released = released
        self.empty_handle = PyCorv.CameraPtr()
        self.record = PyCorv.LibraryVersion()
        # node pointers that point at nothing: empty, and cast from a node of another type
        self.bad_node = PyCorv.CIntegerPtr()
        self.miscast_node = PyCorv.CFloatPtr(self.live_node)
        # one node pointer of each kind, so their methods meet a valid receiver
        nm = cam.GetNodeMap()
        self.node_ptrs = []
        for cls, feature in (("CIntegerPtr", "Width"), ("CFloatPtr", "ExposureTime"),
                             ("CEnumerationPtr", "PixelFormat"), ("CBooleanPtr", "ReverseX"),
                             ("CStringPtr", "DeviceModelName"), ("CCommandPtr", "TriggerSoftware"),
                             ("CCategoryPtr", "Root"), ("CValuePtr", "Height"), ("CNodePtr", "Gain"),
                             ("CEnumEntryPtr", None), ("CRegisterPtr", None), ("CSelectorPtr", "Width"),
                             ("CPortPtr", None)):
            make = getattr(PyCorv, cls, None)
            if make is None:
                continue
            node = nm.GetNode(feature) if feature else None
            if cls == "CEnumEntryPtr":
                node = nm.GetNode("PixelFormat")
                node = PyCorv.CEnumerationPtr(node).GetCurrentEntry() if node else None
            try:
                self.node_ptrs.append(make(node) if node is not None else make())
            except Exception:
                pass
        iface = self.system.GetInterfaces().GetByIndex(0)
        self.more = [iface, iface.TLInterface, self.system.TLSystem, self.system.get(),
                     self.image.get(), PyCorv.ImageList(), PyCorv.ImageProcessor(), cam.TLDevice,
                     cam.TLStream, cam.GetTLDeviceNodeMap()]
        self.hostile = self._hostile(PyCorv)

    def _hostile(self, PyCorv):
        vals = [None] + INTS + FLOATS + STRS + [
            b"", b"\xff\x00abc", bytearray(b"xy"), [1, 2], {"a": 1},
            np.zeros((2, 2), np.uint8), object(),
            self.record, self.record.this, self.empty_handle, self.released,
            self.bad_node, self.miscast_node, self.dead_node, self.dead_nodemap, self.dead_cam,
            self.live_node, self.cam,
        ]
        return vals

    def typed(self, type_text):
        """Valid-looking candidates for a parameter from its documented C++ type."""
        t = type_text.replace("const", "").replace("&", "").replace("*", "").strip()
        t = re.sub(r"^(Corvantis|GenApi|GenICam)::", "", t)
        if t == "bool":
            return [True]
        if t in ("float", "double"):
            return [1.0]
        if re.search(r"int|long|size_t|short|char$", t) and "Ptr" not in t:
            return [1]
        if "string" in t or "gcstring" in t or t == "char":
            return ["x"]
        if t.endswith("Enums") or t.endswith("Enum") or t.startswith("E"):
            return [0]
        return self.by_class.get(t, [])


SIG = re.compile(r"^(\w+)\((.*?)\)", re.M)
PARAM = re.compile(r"^(\w+): (.+)$", re.M)


def signature(name, doc):
    """(min, max arity, {param name: type text}) from the docstring; unknown arity is 3."""
    if not doc:
        return 0, 3, []
    lo, hi = None, 0
    names = []
    for fname, params in SIG.findall(doc):
        if fname != name:
            continue
        ps = [p.strip() for p in params.split(",") if p.strip()]
        req = len([p for p in ps if "=" not in p])
        lo = req if lo is None else min(lo, req)
        if len(ps) > hi:
            hi = len(ps)
            names = [p.split("=")[0] for p in ps]
    if lo is None:
        return 0, 3, []
    types = dict(PARAM.findall(doc))
    return lo, hi, [types.get(n, "self" if n == "self" else "") for n in names]
