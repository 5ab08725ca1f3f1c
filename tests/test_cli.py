"""The command-line tool: every subcommand in-process through main(), plus `python -m PyCorv`
and its exit codes in a real process."""
import io
import os
import struct
import subprocess
import sys
import zlib

import pytest

import PyCorv
from PyCorv import cli

MONO, COLOR = "21100001", "21100002"


def run(*argv):
    out = io.StringIO()
    code = cli.main(list(argv), out=out)
    return code, out.getvalue()


def test_list():
    code, out = run("list")
    assert code == 0
    assert "GEV_IF_0" in out and "1 interface(s), 2 camera(s)" in out
    rows = [ln.split() for ln in out.splitlines() if ln.startswith(("0 ", "1 "))]
    assert [MONO, "CVE-M23"] == rows[1][1:3] and [COLOR, "CVE-C23"] == rows[2][1:3]
    assert run("list", "--serials") == (0, "%s\n%s\n" % (MONO, COLOR))


def test_info_and_features():
    code, out = run("info", MONO)
    assert code == 0 and "DeviceSerialNumber" in out and "CVE-M23" in out and "streams: 1" in out
    code, out = run("features", MONO, "--category", "ImageFormatControl")
    assert code == 0 and out.startswith("ImageFormatControl/")
    assert "  Width = 1920  [RW]" in out and "  SensorWidth = 1920  [RO]" in out
    code, out = run("features", MONO)
    assert code == 0 and "ExposureTime = 10000 us  [RW]" in out


def test_get_and_set():
    assert run("get", MONO, "ExposureTime") == (0, "10000 us\n")
    assert run("set", MONO, "Gain", "6") == (0, "Gain = 6\n")
    assert run("set", COLOR, "PixelFormat", "RGB8") == (0, "PixelFormat = RGB8\n")
    assert run("set", MONO, "TriggerSoftware")[0] == 1  # a command not available while idle


@pytest.mark.parametrize("argv, code, text", [
    (("get", "99999999", "Gain"), 3, "no camera with serial 99999999 (cameras: 21100001, 21100002)"),
    (("get", MONO, "NoSuchFeature"), 3, "camera has no feature 'NoSuchFeature'"),
    (("set", MONO, "Width", "abc"), 1, "SDK error"),
    (("set", MONO, "SensorWidth", "10"), 1, "not writable (access RO)"),
    (("features", MONO, "--category", "Width"), 3, "no category 'Width'"),
    (("grab", MONO, "--format", "gif", "--out", "x"), 2, "unknown format 'gif'"),
    (("record", MONO, "--seconds", "0"), 2, "--seconds must be positive"),
])
def test_errors_are_messages_with_exit_codes(argv, code, text, capsys):
    assert run(*argv)[0] == code
    err = capsys.readouterr().err
    assert text in err and "Traceback" not in err


def test_grab_with_pattern(tmp_path, capsys):
    code, out = run("grab", COLOR, "--count", "3", "--width", "64", "--height", "48", "--out", str(tmp_path),
                    "--pattern", "{serial}-{index}-{format}.{ext}")
    assert code == 0 and "saved 3 image(s)" in out
    assert sorted(os.listdir(tmp_path)) == ["%s-%d-RGB8.png" % (COLOR, i) for i in range(3)]
    from PIL import Image
    with Image.open(tmp_path / ("%s-0-RGB8.png" % COLOR)) as im:
        assert im.size == (64, 48) and im.mode == "RGB"
    assert "100%" in capsys.readouterr().err  # the progress bar
    assert run("grab", MONO, "--out", str(tmp_path), "--pattern", "{nope}.png")[0] == 2


@pytest.mark.parametrize("codec, name", [("mjpg", "v.avi"), ("h264", "v.mp4")])
def test_record(tmp_path, codec, name):
    path = tmp_path / name
    code, out = run("record", MONO, "--seconds", "0.3", "--codec", codec, "--width", "64", "--height", "48",
                    "--out", str(path))
    assert code == 0 and "recorded" in out
    frames = int(out.split("recorded ")[1].split()[0])
    assert frames >= 1 and path.stat().st_size > 0


def test_settings_round_trip(tmp_path, capsys):
    saved = tmp_path / "s.txt"
    code, out = run("save-settings", MONO, str(saved))
    assert code == 0
    lines = saved.read_text().splitlines()
    assert lines[0].startswith("# pycorv settings of camera 21100001") and "ExposureTime=10000" in lines
    # a file of a few features: applied in full (ROI offsets after the size they depend on)
    small = tmp_path / "small.txt"
    small.write_text("# comment\nWidth=640\nOffsetX=32\nExposureTime=2500\nPixelFormat=Mono16\n")
    assert run("load-settings", MONO, str(small)) == (0, "applied 4 of 4 feature(s) from %s\n" % small)
    bad = tmp_path / "bad.txt"
    bad.write_text("Width=640\nGain=-999\nNoSuch=1\n")
    code, out = run("load-settings", MONO, str(bad))
    assert code == 1 and "applied 1 of 3" in out
    err = capsys.readouterr().err
    assert "Gain=-999 not applied" in err and "NoSuch=1 not applied" in err
    (tmp_path / "garbage.txt").write_text("just words\n")
    assert run("load-settings", MONO, str(tmp_path / "garbage.txt"))[0] == 1
    assert run("load-settings", MONO, str(tmp_path / "missing.txt"))[0] == 1


def firmware(tmp_path, model="CVE-M23", version="4.3.0.12"):
    payload = b"\x5a\xa5" * 100
    body = (b"CORVFW01" + model.encode().ljust(32, b"\0") + version.encode().ljust(32, b"\0")
            + struct.pack("<I", len(payload)) + payload)
    p = tmp_path / "fw.cfw"
    p.write_bytes(body + struct.pack("<I", zlib.crc32(body)))
    return str(p)


def test_update(tmp_path, capsys):
    before = PyCorv_firmware()
    try:
        code, out = run("update", MONO, firmware(tmp_path))
        assert code == 0 and "now runs firmware 4.3.0.12" in out
        err = capsys.readouterr().err
        assert "Reading firmware file (1/5)" in err and "100%" in err
        assert PyCorv_firmware() == "4.3.0.12"
    finally:
        assert run("update", MONO, firmware(tmp_path, version=before))[0] == 0
    assert run("update", MONO, firmware(tmp_path, model="CVE-C23"))[0] == 1
    assert "update failed" in capsys.readouterr().err
    assert run("update", MONO, str(tmp_path / "none.cfw"))[0] == 3


def PyCorv_firmware():
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras().GetBySerial(MONO) as cam:
            return cam.DeviceFirmwareVersion.GetValue()


def test_module_entry_point_and_help():
    def py(*args):
        return subprocess.run([sys.executable, "-m", "PyCorv", *args], capture_output=True, text=True,
                              timeout=120)
    r = py("list")
    assert r.returncode == 0 and "2 camera(s)" in r.stdout and r.stderr == ""
    for sub in ("list", "info", "features", "get", "set", "grab", "record", "save-settings", "load-settings",
                "update"):
        r = py(sub, "--help")
        assert r.returncode == 0 and r.stdout.startswith("usage: pycorv " + sub), sub
    r = py("get", MONO)
    assert r.returncode == 2 and "the following arguments are required: feature" in r.stderr
    assert py().returncode == 2
