"""Video encoding speed: motion-JPEG AVI and H.264 MP4 of 1920x1080 RGB frames recorded
through CorvVideo, against the ffmpeg command-line tool encoding the same raw frames with
the same settings, measured in the same run. Reports frames per second and the ratio.

    python3 bench/video_encode.py [--frames 60] [--repeat 3]

Settings on both sides: MJPEG quality 75 (the recorder's quantiser 9, ffmpeg -q:v 9,
yuvj420p); H.264 crf 23 capped at 1 Mbit/s (libx264 preset veryfast, yuv420p, MP4)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import PyCorv

W, H, RATE = 1920, 1080, 15


def make_frames(n):
    """A moving gradient with a little noise: neither trivial nor pure noise for the codecs."""
    rng = np.random.default_rng(0)
    y, x = np.mgrid[0:H, 0:W]
    out = []
    for i in range(n):
        r = (x + 4 * i) % 256
        g = (y + 2 * i) % 256
        b = ((x + y) // 4 + i) % 256
        f = np.stack([r, g, b], axis=-1).astype(np.int16) + rng.integers(-6, 7, (H, W, 3))
        out.append(np.clip(f, 0, 255).astype(np.uint8))
    return out


def ours(images, opt, path):
    v = PyCorv.CorvVideo()
    t = time.perf_counter()
    v.Open(path, opt)
    for img in images:
        v.Append(img)
    v.Close()
    return time.perf_counter() - t


def reference(raw, n, args, path):
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{W}x{H}",
           "-r", str(RATE), "-i", raw] + args + [path]
    t = time.perf_counter()
    subprocess.run(cmd, check=True)
    return time.perf_counter() - t


def frames_in(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_packets", "-of", "csv=p=0", path], capture_output=True, text=True)
    return int(r.stdout.strip() or 0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--frames", type=int, default=60)
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    if not shutil.which("ffmpeg"):
        sys.exit("ffmpeg is needed as the reference (scripts/setup.sh installs it)")

    frames = make_frames(a.frames)
    images = [PyCorv.Image.Create(W, H, 0, 0, PyCorv.PixelFormat_RGB8, f) for f in frames]
    mjpg = PyCorv.MJPGOption()
    mjpg.frameRate = RATE
    h264 = PyCorv.H264Option()
    h264.frameRate = RATE
    h264.useMP4 = True
    cases = [
        ("MJPEG AVI q75", mjpg, ".avi", ["-c:v", "mjpeg", "-q:v", "9", "-pix_fmt", "yuvj420p"]),
        ("H.264 MP4 crf23 1M", h264, ".mp4", ["-c:v", "libx264", "-preset", "veryfast", "-crf", "23",
                                              "-maxrate", "1000000", "-bufsize", "2000000",
                                              "-pix_fmt", "yuv420p"]),
    ]
    with tempfile.TemporaryDirectory() as d:
        raw = os.path.join(d, "frames.rgb")
        with open(raw, "wb") as f:
            for fr in frames:
                f.write(fr.tobytes())
        print(f"{a.frames} frames of {W}x{H} RGB8, best of {a.repeat}")
        print(f"{'case':22} {'CorvVideo fps':>14} {'ffmpeg fps':>11} {'ratio':>6}")
        for name, opt, ext, args in cases:
            t_ours = min(ours(images, opt, os.path.join(d, "ours" + ext)) for _ in range(a.repeat))
            t_ref = min(reference(raw, a.frames, args, os.path.join(d, "ref" + ext)) for _ in range(a.repeat))
            assert frames_in(os.path.join(d, "ours" + ext)) == a.frames
            fo, fr = a.frames / t_ours, a.frames / t_ref
            print(f"{name:22} {fo:14.1f} {fr:11.1f} {fo / fr:6.2f}")


if __name__ == "__main__":
    main()
