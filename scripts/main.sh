#!/usr/bin/env bash
# The main job: set up, then use the emulated cameras through the pycorv command-line tool:
# list them, grab images of each into ./out and record a short video into ./out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
pycorv() { python3 -m PyCorv "$@"; }
pycorv list
mkdir -p out
serials=$(pycorv list --serials)
for serial in $serials; do
  pycorv grab "$serial" --count 3 --width 640 --height 480 --format png --out out
done
first=$(echo "$serials" | head -n 1)
pycorv record "$first" --seconds 2 --codec mjpg --width 640 --height 480 --out out/video.avi
ls -l out
