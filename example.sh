#!/usr/bin/env bash
# Installs what is missing, builds the tool chain in build/ and runs it on the
# bundled example in examples/ as a user would; the example's files land in
# build/example/.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh" build
mkdir -p "$top/build"
echo "Building the tool chain in build/ (log in build/build.log) ..."
if ! { cmake -S "$top" -B "$top/build" -DVARNEL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$top/build" -j"$(nproc)"; } >"$top/build/build.log" 2>&1; then
  tail -n 30 "$top/build/build.log"
  echo "The build failed; the whole log is in build/build.log."
  exit 1
fi
exec "$top/examples/run.sh" "$top/build"
