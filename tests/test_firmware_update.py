"""Firmware update: the three entry points and their argument conversions, the native
progress and message functions (made with ctypes), the firmware file checks, and the
camera's firmware version after an update."""
import ctypes
import struct
import threading
import zlib

import pytest

import _PyCorv
import PyCorv

SERIAL = "21100001"   # the default monochrome camera
MODEL = "CVE-M23"
OTHER_MODEL = "CVE-C23"

PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)
MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)


def firmware_bytes(model=MODEL, version="4.3.0.12", payload=b"\x5a\xa5" * 3000, magic=b"CORVFW01",
                   length=None, crc_delta=0, tail=b""):
    """A firmware file: magic, model and version (NUL-padded to 32 bytes), payload length,
    payload, then the CRC-32 of everything before it (all little-endian)."""
    head = magic + model.encode().ljust(32, b"\0") + version.encode().ljust(32, b"\0")
    body = head + struct.pack("<I", len(payload) if length is None else length) + payload
    return body + struct.pack("<I", (zlib.crc32(body) + crc_delta) & 0xFFFFFFFF) + tail


def write(tmp_path, data, name="fw.cfw"):
    p = tmp_path / name
    p.write_bytes(data)
    return str(p)


class Recorder:
    """Native progress and message functions that log into Python lists."""

    def __init__(self):
        self.progress, self.messages = [], []
        self.stop_at = None  # progress text at which to ask for a stop
        self.on_message = None
        self._p = PROGRESS(self._progress)
        self._m = MESSAGE(self._message)

    def _progress(self, text, percent, current, total):
        self.progress.append((text.decode(), percent, current, total))
        return 1 if text.decode() == self.stop_at else 0

    def _message(self, text):
        self.messages.append(text.decode())
        return self.on_message(text.decode()) if self.on_message else 0

    @staticmethod
    def address(fn):
        return ctypes.cast(fn, ctypes.c_void_p).value


@pytest.fixture
def calls():
    rec = Recorder()
    _PyCorv.CorvUpdate_SetProgCallback(rec.address(rec._p))
    _PyCorv.CorvUpdate_SetMsgCallback(rec.address(rec._m))
    yield rec
    # the SDK must not keep addresses of functions that die with this test
    _PyCorv.CorvUpdate_SetProgCallback(0)
    _PyCorv.CorvUpdate_SetMsgCallback(0)


def with_camera(fn, serial=SERIAL):
    """fn(camera) on the camera, freshly enumerated and initialised; every handle is gone
    before the system is released."""
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    cam = cams.GetBySerial(serial)
    try:
        cam.Init()
        try:
            return fn(cam)
        finally:
            cam.DeInit()
    finally:
        del cam
        cams.Clear()
        del cams
        system.ReleaseInstance()


def camera_firmware(serial=SERIAL):
    return with_camera(lambda cam: cam.DeviceFirmwareVersion.GetValue(), serial)


def update(path, serial=SERIAL):
    return _PyCorv.UpdateFirmwareConsole(["corvupdate", "-s", serial, "-f", path])


# ---------------------------------------------------------------- success

def test_update_installs_the_version_and_reports_progress(tmp_path, calls):
    before = camera_firmware()
    path = write(tmp_path, firmware_bytes(version="4.3.0.12"))
    try:
        assert update(path) == 0
        assert _PyCorv.GetErrorMessage() is None
        steps = [p[2] for p in calls.progress]
        percents = [p[1] for p in calls.progress]
        assert steps == sorted(steps) and steps[0] == 1 and steps[-1] == 5
        assert percents == sorted(percents) and percents[0] == 0 and percents[-1] == 100
        assert {p[3] for p in calls.progress} == {5}
        assert [p[0] for p in calls.progress][:3] == ["Reading firmware file", "Verifying firmware file",
                                                      "Checking camera"]
        assert calls.messages == [f"Updating camera {SERIAL} ({MODEL}) to firmware 4.3.0.12.",
                                  f"Camera {SERIAL} now runs firmware 4.3.0.12."]
        assert camera_firmware() == "4.3.0.12"
    finally:
        assert update(write(tmp_path, firmware_bytes(version=before), "back.cfw")) == 0
    assert camera_firmware() == before


@pytest.mark.parametrize("call", [
    lambda p: _PyCorv.UpdateFirmwareConsole(("prog", f"--serial={SERIAL}", f"--file={p}")),
    lambda p: _PyCorv.UpdateFirmwareGUI(f'--serial {SERIAL}  -f "{p}"'),
    lambda p: _PyCorv.UpdateFirmwareGUI(f"-s '{SERIAL}' --file '{p}'"),
])
def test_argument_forms(tmp_path, calls, call):
    d = tmp_path / "with blank"
    d.mkdir()
    before = camera_firmware()
    assert call(write(d, firmware_bytes(version=before))) == 0, _PyCorv.GetErrorMessage()
    assert len(calls.messages) == 2


def test_help_goes_to_the_message_function(calls):
    assert _PyCorv.UpdateFirmwareGUI("--help") == 0
    assert calls.messages[0].startswith("Usage: -s SERIAL -f FILE")
    assert calls.progress == []


# ---------------------------------------------------------------- failures

FILE_FAULTS = [
    ("bad magic", firmware_bytes(magic=b"CORVFW02"), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "bad magic"),
    ("empty", b"", PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "bad magic"),
    ("header only", firmware_bytes()[:60], PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "truncated"),
    ("truncated", firmware_bytes()[:-100], PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "truncated"),
    ("trailing bytes", firmware_bytes(tail=b"x"), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "after its checksum"),
    ("bad checksum", firmware_bytes(crc_delta=1), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "checksum"),
    ("flipped payload bit", bytearray(firmware_bytes()), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "checksum"),
    ("huge length", firmware_bytes(length=0xFFFFFFF0), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "payload"),
    ("no payload", firmware_bytes(payload=b""), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "payload"),
    ("wrong model", firmware_bytes(model=OTHER_MODEL), PyCorv.CORVANTIS_ERR_INVALID_VALUE,
     f"for model {OTHER_MODEL}, camera {SERIAL} is a {MODEL}"),
    ("empty version", firmware_bytes(version=""), PyCorv.CORVANTIS_ERR_INVALID_BUFFER, "version is empty"),
    ("unprintable version", firmware_bytes(version="4.3\x01"), PyCorv.CORVANTIS_ERR_INVALID_BUFFER,
     "invalid characters"),
    ("unterminated model", firmware_bytes(model="M" * 32), PyCorv.CORVANTIS_ERR_INVALID_BUFFER,
     "not terminated"),
]
FILE_FAULTS[6][1][100] ^= 0x10


@pytest.mark.parametrize("what, data, code, text", FILE_FAULTS, ids=[f[0] for f in FILE_FAULTS])
def test_bad_firmware_files_change_nothing(tmp_path, calls, what, data, code, text):
    before = camera_firmware()
    assert update(write(tmp_path, bytes(data))) == code
    err = _PyCorv.GetErrorMessage()
    assert text in err
    assert calls.messages == [err]  # the reason reaches the message function too
    assert camera_firmware() == before


@pytest.mark.parametrize("args, code, text", [
    (["p", "-s", SERIAL, "-f", "{missing}"], PyCorv.CORVANTIS_ERR_IO, "No such file"),
    (["p", "-s", SERIAL, "-f", "{dir}"], PyCorv.CORVANTIS_ERR_IO, "not a regular file"),
    (["p", "-s", "99999999", "-f", "{fw}"], PyCorv.CORVANTIS_ERR_INVALID_ID, "No camera with serial number"),
    (["p", "-f", "{fw}"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "No camera serial number"),
    (["p", "-s", SERIAL], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "No firmware file"),
    (["p", "-s", SERIAL, "-f"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "needs a value"),
    (["p", "-s", SERIAL, "-s", SERIAL, "-f", "{fw}"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "given twice"),
    (["p", "-s", SERIAL, "-f", "{fw}", "--force"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "Unknown option"),
    (["p", SERIAL, "{fw}"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "Unexpected argument"),
    (["p", "-s", SERIAL, None, "{fw}"], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "Argument 3 is missing"),
    # the program name comes first: without it the list is empty
    ([], PyCorv.CORVANTIS_ERR_INVALID_PARAMETER, "argument list is empty"),
])
def test_bad_arguments_and_targets(tmp_path, calls, args, code, text):
    fw = write(tmp_path, firmware_bytes())
    subst = dict(missing=str(tmp_path / "nope.cfw"), dir=str(tmp_path), fw=fw)
    args = [a.format(**subst) if isinstance(a, str) else a for a in args]
    assert _PyCorv.UpdateFirmwareConsole(args) == code
    assert text in _PyCorv.GetErrorMessage()


def test_unterminated_quote_in_a_command_line(tmp_path, calls):
    assert _PyCorv.UpdateFirmwareGUI(f'-s {SERIAL} -f "{tmp_path}/fw') == PyCorv.CORVANTIS_ERR_INVALID_PARAMETER
    assert "unterminated quote" in _PyCorv.GetErrorMessage()


def test_a_camera_in_use_is_not_updated(tmp_path, calls):
    path = write(tmp_path, firmware_bytes(version="5.0.0.1"))
    before = camera_firmware()
    assert with_camera(lambda cam: update(path)) == PyCorv.CORVANTIS_ERR_RESOURCE_IN_USE
    assert "in use" in _PyCorv.GetErrorMessage()
    assert camera_firmware() == before


@pytest.mark.parametrize("stop_at", ["Reading firmware file", "Writing firmware"])
def test_a_callback_can_stop_the_update(tmp_path, calls, stop_at):
    before = camera_firmware()
    calls.stop_at = stop_at
    assert update(write(tmp_path, firmware_bytes(version="9.9.9"))) == PyCorv.CORVANTIS_ERR_ABORT
    assert "stopped by the progress function" in _PyCorv.GetErrorMessage()
    assert camera_firmware() == before


def test_an_update_from_inside_a_callback_is_refused(tmp_path, calls):
    path = write(tmp_path, firmware_bytes(version=camera_firmware()))
    nested = []
    calls.on_message = lambda text: nested.append(update(path)) or 0
    assert update(path) == 0
    assert nested and set(nested) == {PyCorv.CORVANTIS_ERR_BUSY}


def test_error_text_belongs_to_the_calling_thread(tmp_path):
    assert update(str(tmp_path / "nope.cfw")) == PyCorv.CORVANTIS_ERR_IO
    seen = []
    t = threading.Thread(target=lambda: seen.append(_PyCorv.GetErrorMessage()))
    t.start()
    t.join()
    assert seen == [None] and "nope.cfw" in _PyCorv.GetErrorMessage()


# ---------------------------------------------------------------- the module's conversions

def test_console_argument_conversion(tmp_path):
    msg = "in method 'UpdateFirmwareConsole', argument 1 of type 'int ARGC, char **ARGV'"
    assert update(str(tmp_path / "nope.cfw")) == PyCorv.CORVANTIS_ERR_IO
    last = _PyCorv.GetErrorMessage()
    for bad in ["-s 1 -f x", None, 5, ["p", b"-s"], ["p", 1], {"p": 1}, ["p", "\udcff"]]:
        with pytest.raises(TypeError) as ei:
            _PyCorv.UpdateFirmwareConsole(bad)
        assert str(ei.value) == msg
    assert _PyCorv.GetErrorMessage() == last  # the SDK was not called


def test_gui_and_vector_argument_conversion():
    for bad in [None, 5, b"-h", ["-h"]]:
        with pytest.raises(TypeError, match=r"in method 'UpdateFirmwareGUI', argument 1 of type 'std::string'"):
            _PyCorv.UpdateFirmwareGUI(bad)
    with pytest.raises(ValueError) as ei:
        _PyCorv.UpdateFirmware(None)
    assert str(ei.value) == ("invalid null reference in method 'UpdateFirmware', argument 1 of type "
                             "'std::vector< std::string >'")
    for bad in [["-h"], "-h", PyCorv.AVIOption()]:
        with pytest.raises(TypeError) as ei:
            _PyCorv.UpdateFirmware(bad)
        assert str(ei.value) == "in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'"


@pytest.mark.parametrize("setter", [_PyCorv.CorvUpdate_SetProgCallback, _PyCorv.CorvUpdate_SetMsgCallback])
def test_callback_addresses(tmp_path, calls, setter):
    path = str(tmp_path / "nope.cfw")
    for bad, exc in [("0x1234", TypeError), (None, TypeError), (1.0, TypeError),
                     (1, ValueError), (-1, ValueError), (id(calls), ValueError)]:
        with pytest.raises(exc):
            setter(bad)
    # refused addresses left the installed functions in place
    update(path)
    assert calls.progress and calls.messages
    # 0 removes one
    setter(0)
    calls.progress.clear()
    calls.messages.clear()
    update(path)
    assert (calls.progress == []) == (setter is _PyCorv.CorvUpdate_SetProgCallback)
    assert (calls.messages == []) == (setter is _PyCorv.CorvUpdate_SetMsgCallback)
