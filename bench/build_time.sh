#!/usr/bin/env bash
# Clean build time of the whole project (emulated SDK, generator, extension) and the
# incremental rebuild after touching one description file.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(mktemp -d /tmp/pycorv-buildtime.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
t0=$(date +%s.%N)
ninja -C "$dir" >/dev/null
t1=$(date +%s.%N)
desc=$(ls image/bind_*.py | head -n 1)
touch "$desc"
ninja -C "$dir" >/dev/null
t2=$(date +%s.%N)
python3 -c "import sys; a,b,c=map(float,sys.argv[1:4]); print(f'clean build          {b-a:6.1f} s ({sys.argv[4]} cores)'); print(f'rebuild after touch  {c-b:6.1f} s ({sys.argv[5]})')" "$t0" "$t1" "$t2" "$(nproc)" "$desc"
