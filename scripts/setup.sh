#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and installs PyCorv
# (the emulated SDK libraries, the extension _PyCorv and the package PyCorv).
set -euo pipefail
cd "$(dirname "$0")/.."

PY=${PYTHON:-python3}

# System packages: compiler and the codec/XML/video libraries the emulated SDK links.
apt_packages=(g++ make pkg-config libxml2-dev libxslt1-dev libzip-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev zlib1g-dev
              libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg)
missing=()
for p in "${apt_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# Build tools and test dependencies from PyPI.
$PY -m pip install -q --disable-pip-version-check \
    "scikit-build-core>=0.10" "numpy>=2.0" cmake ninja pytest Pillow mypy

# Build and install (the build folder is kept for fast incremental rebuilds).
$PY -m pip install -q --disable-pip-version-check --no-build-isolation .
