#!/usr/bin/env bash
# Builds the extension and the emulated SDK with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the test suite against that build (nothing is installed).
#
#   scripts/sanitize.sh [BUILD_DIR] [pytest arguments...]
#
# BUILD_DIR defaults to /tmp/build-asan; the import folder is $SANITIZE_SITE (default
# /tmp/site-asan). Any finding ends the run with a report on standard error and a failure.
# SANITIZE_LEAKS=1 also turns on the leak checker at exit (noisy: the interpreter itself
# does not free everything; see docs/hardening.md).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=/tmp/build-asan
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  BUILD=$1
  shift
fi
SITE=${SANITIZE_SITE:-/tmp/site-asan}
PY=${PYTHON:-python3}

# -O1 with line tables: readable reports at a fraction of a debug build's compile time.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYCORV_SANITIZE=ON \
      -DPython_EXECUTABLE="$(command -v "$PY")" \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" >/dev/null
ninja -C "$BUILD" -j2

# The import folder: the built module and the package's sources, by symlink.
mkdir -p "$SITE/PyCorv"
rm -f "$SITE"/_PyCorv*.so "$SITE"/PyCorv/*
ln -s "$BUILD"/_PyCorv*.so "$SITE"/
for f in "$ROOT"/python/PyCorv/*; do ln -s "$f" "$SITE/PyCorv/"; done
ln -s "$BUILD/generated/PyCorv/_generated.py" "$BUILD/generated/PyCorv/_generated.pyi" "$SITE/PyCorv/"

# The interpreter is not instrumented: the sanitizer runtimes must be loaded first.
CXX_BIN=$(command -v g++ || command -v c++)
LD_PRELOAD="$("$CXX_BIN" -print-file-name=libasan.so) $("$CXX_BIN" -print-file-name=libubsan.so)"
# allocator_may_return_null: tests ask for impossible sizes and expect MemoryError.
# PYTHONMALLOC=malloc puts Python's own objects under the checker too.
ASAN_OPTIONS="detect_leaks=${SANITIZE_LEAKS:-0}:allocator_may_return_null=1:abort_on_error=1:${ASAN_OPTIONS:-}"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LD_PRELOAD ASAN_OPTIONS UBSAN_OPTIONS
export PYTHONMALLOC=malloc PYTHONPATH="$SITE" LD_LIBRARY_PATH="$BUILD/sdk"
# Python-level capture only: a report written to the captured descriptor 2 would die with
# the process unseen.
cd "$ROOT"
exec "$PY" -m pytest -q --capture=sys -p no:cacheprovider tests "$@"
