#!/usr/bin/env bash
# Installs what is missing, builds the tool chain and runs it on the bundled
# example in examples/ (the output lands in build/example/).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh" build
cmake -S "$top" -B "$top/build" -DVARNEL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)"
exec "$top/examples/run.sh" "$top/build"
