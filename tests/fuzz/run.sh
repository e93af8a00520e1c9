#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one, or all, for a while.
#   tests/fuzz/run.sh fuzz_coff_reader 600     one target, 600 seconds
#   tests/fuzz/run.sh all 30                   every target, 30 seconds each
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:-all}
seconds=${2:-30}
build=${VARNEL_FUZZ_BUILD:-$top/build-fuzz}
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DVARNEL_FUZZ=ON -DVARNEL_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
if [ "$target" = all ]; then
  targets=$(cd "$build/fuzz-bin" && ls fuzz_* 2>/dev/null || true)
else
  targets=$target
fi
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$top/tests/fuzz/seeds/${t#fuzz_}"
  [ -d "$seeds" ] || seeds=
  echo "== $t for ${seconds}s"
  (cd "$build" && "$build/fuzz-bin/$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 12)
done
