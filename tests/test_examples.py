"""Every example runs against the emulated cameras, each in a fresh process (small sizes)."""
import os
import subprocess
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")

# example -> texts its output must hold
EXPECTED = {
    "list_cameras.py": ["Corvantis SDK", "CVE-M23 21100001", "2 camera(s) in all"],
    "acquire_and_save.py": ["saved", "frame_002.png"],
    "camera_settings.py": ["ExposureTime (IFloat = 5000)", "Width (IInteger = 640)", "mean grey"],
    "triggering.py": ["software trigger -> <ImagePtr 160x120", "no trigger, no frame", "no edge, no frame"],
    "image_events.py": ["frame 0: mean", "frame 4: mean"],
    "device_events.py": ["EventExposureEnd for frame"],
    "arrival_removal.py": ["cameras after removal: 1", "cameras after arrival: 2", "removal CVE-C23",
                           "arrival CVE-C23"],
    "logging_events.py": ["opened (Init)", "acquisition started", "closed (DeInit)"],
    "nodemap_browse.py": ["ImageFormatControl/", "PixelFormat = Mono8", "[RW]"],
    "feature_bag.py": ["restored: True errors: []", "ExposureTime (IFloat = 2500)", "Width (IInteger = 320)"],
    "convert_and_stats.py": ["RGB8 frame 0> (240, 320, 3) uint8", "channel 2:", "numpy agrees: True"],
    "record_video.py": ["wrote"],
    "two_cameras.py": ["21100001 <ImagePtr", "21100002 <ImagePtr 160x120 BayerRG8 frame 2>"],
    "firmware_update.py": ["[100%] 5/5", "now runs firmware 4.3.0.12"],
    "chunk_data.py": ["chunk frame 2, exposure"],
}


def run(name, tmp_path, *args):
    env = dict(os.environ)
    env.pop("CORVANTIS_EMU_CAMERAS", None)
    env.pop("CORVANTIS_EMU_CONFIG", None)
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, name), *args], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=120)


def test_every_example_is_run():
    have = {f for f in os.listdir(EXAMPLES) if f.endswith(".py")}
    assert have == set(EXPECTED)


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_example(name, tmp_path):
    r = run(name, tmp_path)
    if name == "chunk_data.py" and r.returncode == 2 and "sends no chunk data" in r.stdout:
        pytest.skip("the emulated camera has no chunk support yet")
    assert r.returncode == 0, r.stdout + r.stderr
    for text in EXPECTED[name]:
        assert text in r.stdout, r.stdout
    # no handle left behind at exit (the runtime reports those on stderr)
    assert "memory leak" not in r.stderr and "Traceback" not in r.stderr, r.stderr


def test_saved_files_open_in_other_tools(tmp_path):
    from PIL import Image
    assert run("acquire_and_save.py", tmp_path).returncode == 0
    with Image.open(tmp_path / "out" / "frame_000.png") as im:
        assert im.size == (320, 240) and im.mode == "L"
    assert run("record_video.py", tmp_path).returncode == 0
    with open(tmp_path / "out" / "video.avi", "rb") as f:
        head = f.read(12)
    assert head[:4] == b"RIFF" and head[8:] == b"AVI "
