#!/usr/bin/env bash
# The main job: set up, then run an acquisition from the emulated cameras.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
python3 examples/main_job.py "$@"
