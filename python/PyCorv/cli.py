"""pycorv: look at and use Corvantis cameras from the shell.

    pycorv list
    pycorv info SERIAL
    pycorv features SERIAL [--category NAME]
    pycorv get SERIAL FEATURE
    pycorv set SERIAL FEATURE VALUE
    pycorv grab SERIAL --count N --format png --out DIR
    pycorv record SERIAL --seconds S --codec mjpg --out FILE
    pycorv save-settings SERIAL FILE / load-settings SERIAL FILE
    pycorv update SERIAL FILE

Exit codes: 0 success, 1 an SDK or file error, 2 bad command line, 3 no such camera or
feature, 130 interrupted."""
from __future__ import annotations

import argparse
import contextlib
import os
import sys
import time
from typing import Any, Callable, Iterator, Optional, Sequence, TextIO

import _PyCorv
import PyCorv

EXIT_ERROR, EXIT_USAGE, EXIT_NOT_FOUND, EXIT_INTERRUPTED = 1, 2, 3, 130


class CliError(Exception):
    def __init__(self, message: str, code: int = EXIT_ERROR):
        super().__init__(message)
        self.code = code


# ------------------------------------------------------------------ output helpers

class Progress:
    """A one-line progress bar on stderr (plain lines when stderr is not a terminal)."""

    def __init__(self, label: str, total: float, unit: str = "", stream: Optional[TextIO] = None):
        self.label, self.total, self.unit = label, max(total, 1e-9), unit
        self.stream = stream if stream is not None else sys.stderr
        self.tty = self.stream.isatty()
        self.last = -1

    def update(self, done: float, note: str = "") -> None:
        pct = int(100 * min(done, self.total) / self.total)
        if pct == self.last and not note:
            return
        self.last = pct
        bar = "#" * (pct // 4) + "-" * (25 - pct // 4)
        total = ("%g" % self.total) if self.unit != "%" else "100"
        text = "%s [%s] %3d%% %s/%s%s %s" % (self.label, bar, pct, "%g" % round(done, 2), total, self.unit, note)
        if self.tty:
            self.stream.write("\r" + text.ljust(79))
        elif pct in (0, 100) or pct % 25 == 0 or note:
            self.stream.write(text.rstrip() + "\n")
        self.stream.flush()

    def done(self) -> None:
        if self.tty:
            self.stream.write("\n")
            self.stream.flush()


def table(rows: Sequence[Sequence[Any]], head: Sequence[str], out: TextIO) -> None:
    cells = [[str(c) for c in r] for r in [head] + list(rows)]
    widths = [max(len(r[i]) for r in cells) for i in range(len(head))]
    for k, r in enumerate(cells):
        out.write("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip() + "\n")
        if k == 0:
            out.write("  ".join("-" * w for w in widths) + "\n")


def read(node: Any, default: str = "-") -> str:
    try:
        if node is not None and PyCorv.IsReadable(node):
            return node.ToString()
    except PyCorv.CorvantisException:
        pass
    return default


def access(node: Any) -> str:
    try:
        return {PyCorv.RW: "RW", PyCorv.RO: "RO", PyCorv.WO: "WO", PyCorv.NA: "NA",
                PyCorv.NI: "NI"}.get(node.GetAccessMode(), "?")
    except PyCorv.CorvantisException:
        return "?"


def unit(node: Any) -> str:
    try:
        return node.GetUnit() if hasattr(node, "GetUnit") else ""
    except PyCorv.CorvantisException:
        return ""


# ------------------------------------------------------------------ camera access

@contextlib.contextmanager
def opened(serial: Optional[str] = None, init: bool = True) -> Iterator[Any]:
    """The system, or the camera with this serial (initialised); everything is released
    at the end."""
    with PyCorv.System.GetInstance() as system:
        if serial is None:
            yield system
            return
        cams = system.GetCameras()
        cam = next((c for c in cams if c.TLDevice.DeviceSerialNumber.GetValue() == serial), None)
        if cam is None:
            known = ", ".join(c.TLDevice.DeviceSerialNumber.GetValue() for c in cams) or "none"
            raise CliError("no camera with serial %s (cameras: %s)" % (serial, known), EXIT_NOT_FOUND)
        if init:
            with cam:
                yield cam
        else:
            yield cam


def feature(nodemap: Any, name: str) -> Any:
    try:
        return nodemap[name]
    except KeyError:
        raise CliError("camera has no feature %r" % name, EXIT_NOT_FOUND) from None


# ------------------------------------------------------------------ subcommands

def cmd_list(args: argparse.Namespace, out: TextIO) -> int:
    with opened() as system:
        if args.serials:  # for scripts: one serial number a line
            for c in system.GetCameras():
                out.write(c.TLDevice.DeviceSerialNumber.GetValue() + "\n")
            return 0
        ifaces = system.GetInterfaces()
        table([(i, read(f.TLInterface.InterfaceID), read(f.TLInterface.InterfaceDisplayName),
                read(f.TLInterface.InterfaceType)) for i, f in enumerate(ifaces)],
              ("#", "interface", "name", "type"), out)
        out.write("\n")
        cams = system.GetCameras()
        table([(i, read(c.TLDevice.DeviceSerialNumber), read(c.TLDevice.DeviceModelName),
                read(c.TLDevice.DeviceVendorName), read(c.TLDevice.DeviceUserID, ""),
                read(c.TLDevice.DeviceType)) for i, c in enumerate(cams)],
              ("#", "serial", "model", "vendor", "user ID", "transport"), out)
        out.write("%d interface(s), %d camera(s)\n" % (len(ifaces), len(cams)))
    return 0


def _dump(nodemap: Any, out: TextIO, title: str) -> None:
    out.write("%s\n" % title)
    rows = []
    for node in nodemap:
        node = PyCorv.principal(node)
        if isinstance(node, (PyCorv.ICategory, PyCorv.ICommand)) or not isinstance(node, PyCorv.IValue):
            continue
        value = read(node, "")
        if value:
            rows.append(("  " + node.GetName(), value + (" " + unit(node) if unit(node) else "")))
    table(rows, ("  feature", "value"), out)


def cmd_info(args: argparse.Namespace, out: TextIO) -> int:
    with opened(args.serial) as cam:
        _dump(cam.GetTLDeviceNodeMap(), out, "Transport layer (device):")
        out.write("\n")
        nm = cam.GetNodeMap()
        rows = [(n, read(nm.get(n))) for n in (
            "DeviceFirmwareVersion", "SensorWidth", "SensorHeight", "Width", "Height", "PixelFormat",
            "ExposureTime", "Gain", "AcquisitionFrameRate") if n in nm]
        table(rows, ("device", "value"), out)
        out.write("streams: %d\n" % cam.GetNumDataStreams())
    return 0


def _tree(node: Any, out: TextIO, depth: int) -> int:
    node = PyCorv.principal(node)
    name = node.GetName()
    if isinstance(node, PyCorv.ICategory):
        out.write("%s%s/\n" % ("  " * depth, name))
        return sum(_tree(f, out, depth + 1) for f in node.GetFeatures())
    mode = access(node)
    if mode == "NI":
        return 0
    value = "" if isinstance(node, PyCorv.ICommand) else read(node)
    u = unit(node)
    out.write("%s%s = %s%s  [%s]\n" % ("  " * depth, name, value, " " + u if u else "", mode))
    return 1


def cmd_features(args: argparse.Namespace, out: TextIO) -> int:
    with opened(args.serial) as cam:
        nm = cam.GetNodeMap()
        root = nm.GetNode(args.category)
        if root is None or root.GetPrincipalInterfaceType() != PyCorv.intfICategory:
            raise CliError("no category %r" % args.category, EXIT_NOT_FOUND)
        n = _tree(root, out, 0)
        out.write("%d feature(s)\n" % n)
    return 0


def cmd_get(args: argparse.Namespace, out: TextIO) -> int:
    with opened(args.serial) as cam:
        node = feature(cam.GetNodeMap(), args.feature)
        if not PyCorv.IsReadable(node):
            raise CliError("feature %s is not readable (access %s)" % (args.feature, access(node)))
        u = unit(node)
        out.write("%s%s\n" % (node.ToString(), " " + u if u else ""))
    return 0


def cmd_set(args: argparse.Namespace, out: TextIO) -> int:
    with opened(args.serial) as cam:
        node = feature(cam.GetNodeMap(), args.feature)
        if isinstance(node, PyCorv.ICommand):
            node.Execute()
            out.write("%s executed\n" % args.feature)
            return 0
        if not PyCorv.IsWritable(node):
            raise CliError("feature %s is not writable (access %s)" % (args.feature, access(node)))
        node.FromString(args.value)
        out.write("%s = %s\n" % (args.feature, read(node)))
    return 0


FORMATS = {"png": "png", "jpg": "jpg", "jpeg": "jpg", "tiff": "tiff", "tif": "tiff", "bmp": "bmp",
           "pgm": "pgm", "ppm": "ppm", "jp2": "jp2", "raw": "raw"}


def _output_format(cam: Any, fmt: str, pixel_format: Optional[str]) -> None:
    """A pixel format the file format takes as it is (8-bit mono or RGB), unless asked."""
    pf = cam.GetNodeMap()["PixelFormat"]
    if pixel_format:
        pf.FromString(pixel_format)
        return
    if fmt in ("raw", "tiff"):
        return
    for name in ("Mono8", "RGB8", "BGR8"):
        entry = pf.GetEntryByName(name)
        if entry is not None and PyCorv.IsAvailable(entry):
            pf.FromString(name)
            return


def cmd_grab(args: argparse.Namespace, out: TextIO) -> int:
    ext = FORMATS.get(args.format.lower())
    if ext is None:
        raise CliError("unknown format %r (one of %s)" % (args.format, ", ".join(sorted(FORMATS))), EXIT_USAGE)
    os.makedirs(args.out, exist_ok=True)
    with opened(args.serial) as cam:
        nm = cam.GetNodeMap()
        _output_format(cam, ext, args.pixel_format)
        for name, v in (("Width", args.width), ("Height", args.height)):
            if v:
                nm[name].SetValue(min(v, nm[name].GetMax()))
        serial, model = cam.TLDevice.DeviceSerialNumber.GetValue(), cam.TLDevice.DeviceModelName.GetValue()
        bar = Progress("grab", args.count, " images")
        bar.update(0)
        saved = 0
        for i, image in enumerate(cam.images(count=args.count, timeout=args.timeout)):
            try:
                name = args.pattern.format(serial=serial, model=model, index=i, frame=image.GetFrameID(),
                                           ext=ext, format=image.GetPixelFormatName())
            except (KeyError, IndexError, ValueError) as e:
                raise CliError("bad --pattern %r: %s" % (args.pattern, e), EXIT_USAGE) from None
            path = os.path.join(args.out, name)
            if image.IsIncomplete():
                bar.update(i + 1, "(frame %d incomplete, skipped)" % image.GetFrameID())
                continue
            image.Save(path)
            saved += 1
            bar.update(i + 1)
        bar.done()
        out.write("saved %d image(s) of %s %s in %s\n" % (saved, model, serial, os.path.abspath(args.out)))
    return 0


def cmd_record(args: argparse.Namespace, out: TextIO) -> int:
    if args.seconds <= 0:
        raise CliError("--seconds must be positive", EXIT_USAGE)
    option = PyCorv.MJPGOption() if args.codec == "mjpg" else PyCorv.H264Option()
    option.frameRate = args.fps
    if args.codec == "h264":
        option.bitrate = 1000000
    folder = os.path.dirname(os.path.abspath(args.out))
    os.makedirs(folder, exist_ok=True)
    with opened(args.serial) as cam:
        nm = cam.GetNodeMap()
        _output_format(cam, "video", None)
        for name, v in (("Width", args.width), ("Height", args.height)):
            if v:
                nm[name].SetValue(min(v, nm[name].GetMax()))
        if args.codec == "h264":
            option.width, option.height = nm["Width"].GetValue(), nm["Height"].GetValue()
        # frames at the video's rate, so that S seconds of camera time make S seconds of video
        if "AcquisitionFrameRateEnable" in nm:
            nm["AcquisitionFrameRateEnable"].SetValue(True)
            rate = nm["AcquisitionFrameRate"]
            rate.SetValue(min(max(args.fps, rate.GetMin()), rate.GetMax()))
        video = PyCorv.CorvVideo()
        video.Open(args.out, option)
        frames = 0
        bar = Progress("record", args.seconds, " s")
        start = time.monotonic()
        try:
            for image in cam.images(seconds=args.seconds, timeout=args.timeout):
                if not image.IsIncomplete():
                    video.Append(image)
                    frames += 1
                bar.update(time.monotonic() - start)
        finally:
            video.Close()
        bar.update(args.seconds)
        bar.done()
        out.write("recorded %d frame(s) to %s (%s)\n" % (frames, os.path.abspath(args.out), args.codec))
    return 0


def _settings_nodes(nm: Any) -> list:
    """The streamable, readable and writable value features (what a feature bag stores);
    every readable and writable one when the description marks none streamable."""
    nodes = []
    for node in nm:
        node = PyCorv.principal(node)
        try:
            if (isinstance(node, PyCorv.IValue) and not isinstance(node, (PyCorv.ICommand, PyCorv.ICategory))
                    and node.IsFeature() and PyCorv.IsReadable(node) and PyCorv.IsWritable(node)):
                nodes.append(node)
        except PyCorv.CorvantisException:
            continue
    streamable = [n for n in nodes if n.IsStreamable()]
    return streamable or nodes


def cmd_save_settings(args: argparse.Namespace, out: TextIO) -> int:
    with opened(args.serial) as cam:
        nm = cam.GetNodeMap()
        bag = PyCorv.CFeatureBag()
        stored = bag.StoreToBag(nm)
        lines = ["# pycorv settings of camera %s (%s)" % (args.serial, cam.TLDevice.DeviceModelName.GetValue())]
        lines += ["%s=%s" % (n.GetName(), n.ToString()) for n in _settings_nodes(nm)]
        with open(args.file, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        out.write("saved %d feature(s) to %s (feature bag: %d entries)\n" % (len(lines) - 1, args.file, stored))
    return 0


def cmd_load_settings(args: argparse.Namespace, out: TextIO) -> int:
    try:
        with open(args.file, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise CliError("cannot read %s: %s" % (args.file, e.strerror))
    entries = []
    for no, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, sep, value = line.partition("=")
        if not sep or not name.strip():
            raise CliError("%s:%d: expected NAME=VALUE" % (args.file, no))
        entries.append((name.strip(), value.strip()))
    with opened(args.serial) as cam:
        nm = cam.GetNodeMap()
        errors = []
        # a value refused now may be accepted once a later selector or mode is set: two passes
        pending = entries
        for _ in range(2):
            failed = []
            for name, value in pending:
                try:
                    feature(nm, name).FromString(value)
                except (PyCorv.CorvantisException, CliError) as e:
                    failed.append((name, value, str(e).splitlines()[0]))
            pending = [(n, v) for n, v, _ in failed]
            errors = failed
        for name, value, why in errors:
            sys.stderr.write("%s=%s not applied: %s\n" % (name, value, why))
        out.write("applied %d of %d feature(s) from %s\n" % (len(entries) - len(errors), len(entries), args.file))
        return EXIT_ERROR if errors else 0


def cmd_update(args: argparse.Namespace, out: TextIO) -> int:
    import ctypes
    if not os.path.isfile(args.file):
        raise CliError("no firmware file %s" % args.file, EXIT_NOT_FOUND)
    bar = Progress("update", 100, "%")
    messages = []

    def progress(text: bytes, percent: int, current: int, total: int) -> int:
        bar.update(percent, "%s (%d/%d)" % (text.decode(errors="replace"), current, total))
        return 0

    def message(text: bytes) -> int:
        messages.append(text.decode(errors="replace"))
        return 0

    p = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)(progress)
    m = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)(message)
    _PyCorv.CorvUpdate_SetProgCallback(ctypes.cast(p, ctypes.c_void_p).value)
    _PyCorv.CorvUpdate_SetMsgCallback(ctypes.cast(m, ctypes.c_void_p).value)
    try:
        rc = PyCorv.UpdateFirmwareConsole(["pycorv", "-s", args.serial, "-f", args.file])
    finally:
        # the functions die with this call: the SDK must not keep their addresses
        _PyCorv.CorvUpdate_SetProgCallback(0)
        _PyCorv.CorvUpdate_SetMsgCallback(0)
        bar.done()
    for text in messages:
        out.write(text + "\n")
    if rc != 0:
        raise CliError("update failed (%d): %s" % (rc, PyCorv.GetErrorMessage() or "unknown error"),
                       EXIT_NOT_FOUND if rc == PyCorv.CORVANTIS_ERR_NOT_AVAILABLE else EXIT_ERROR)
    return 0


# ------------------------------------------------------------------ command line

def parser() -> argparse.ArgumentParser:
    ap = argparse.ArgumentParser(prog="pycorv", description="Look at and use Corvantis cameras.",
                                 epilog="Exit codes: 0 ok, 1 error, 2 bad command line, 3 not found.")
    ap.add_argument("--version", action="version",
                    version="pycorv %s (Corvantis SDK %s)" % (PyCorv.__version__, PyCorv.__version__))
    sub = ap.add_subparsers(dest="command", metavar="COMMAND")
    sub.required = True

    def cmd(name: str, f: Callable, help: str, serial: bool = True) -> argparse.ArgumentParser:
        p = sub.add_parser(name, help=help, description=help)
        p.set_defaults(func=f)
        if serial:
            p.add_argument("serial", help="camera serial number")
        return p

    p = cmd("list", cmd_list, "list interfaces and cameras as tables", serial=False)
    p.add_argument("--serials", action="store_true", help="only the cameras' serial numbers, one a line")
    p = cmd("info", cmd_info, "device and transport-layer facts of a camera")
    p = cmd("features", cmd_features, "feature tree with values, access modes and units")
    p.add_argument("--category", default="Root", help="category to start from (default Root)")
    p = cmd("get", cmd_get, "print a feature's value")
    p.add_argument("feature", help="feature name, for example ExposureTime")
    p = cmd("set", cmd_set, "set a feature (values as text: 5000, Mono8, true); executes commands")
    p.add_argument("feature", help="feature name, for example ExposureTime")
    p.add_argument("value", nargs="?", default="", help="new value (none for a command)")

    def size(p: argparse.ArgumentParser) -> None:
        p.add_argument("--width", type=int, default=0, help="image width (default: the camera's)")
        p.add_argument("--height", type=int, default=0, help="image height (default: the camera's)")
        p.add_argument("--timeout", type=int, default=5000, help="time-out per image in ms (default 5000)")

    p = cmd("grab", cmd_grab, "grab images into a folder")
    p.add_argument("--count", type=int, default=1, help="number of images (default 1)")
    p.add_argument("--format", default="png", help="file format: png, jpg, tiff, bmp, pgm, ppm, jp2, raw")
    p.add_argument("--out", default="out", help="output folder (default ./out)")
    p.add_argument("--pattern", default="{model}_{serial}_{frame:04d}.{ext}",
                   help="file name pattern; fields {model} {serial} {index} {frame} {format} {ext}")
    p.add_argument("--pixel-format", help="camera pixel format (default Mono8 or RGB8 when offered)")
    size(p)
    p = cmd("record", cmd_record, "record a video file")
    p.add_argument("--seconds", type=float, default=2.0, help="length in seconds (default 2)")
    p.add_argument("--codec", choices=("mjpg", "h264"), default="mjpg", help="video codec (default mjpg)")
    p.add_argument("--fps", type=float, default=15.0, help="frame rate (default 15)")
    p.add_argument("--out", default="out/video.avi", help="output file (default out/video.avi)")
    size(p)
    p = cmd("save-settings", cmd_save_settings, "save a camera's streamable features to a file")
    p.add_argument("file", help="settings file (NAME=VALUE lines)")
    p = cmd("load-settings", cmd_load_settings, "apply a settings file to a camera")
    p.add_argument("file", help="settings file written by save-settings")
    p = cmd("update", cmd_update, "update a camera's firmware (progress from the updater)")
    p.add_argument("file", help="firmware file")
    return ap


def main(argv: Optional[Sequence[str]] = None, out: TextIO = sys.stdout) -> int:
    args = parser().parse_args(argv)
    try:
        return args.func(args, out)
    except CliError as e:
        sys.stderr.write("pycorv %s: error: %s\n" % (args.command, e))
        return e.code
    except PyCorv.CorvantisException as e:
        text = getattr(e, "message", None) or str(e)
        sys.stderr.write("pycorv %s: SDK error: %s\n" % (args.command, str(text).strip()))
        return EXIT_ERROR
    except BrokenPipeError:
        # the reader stopped early (`pycorv list --serials | head -1`): nothing left to say
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        return EXIT_ERROR
    except OSError as e:
        sys.stderr.write("pycorv %s: error: %s\n" % (args.command, e))
        return EXIT_ERROR
    except KeyboardInterrupt:
        sys.stderr.write("pycorv %s: interrupted\n" % args.command)
        return EXIT_INTERRUPTED
