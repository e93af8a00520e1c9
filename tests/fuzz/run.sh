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
# The longest input worth trying per target: scripts and command lines need
# long lines (the line limits and the preprocessor's growth), objects and
# libraries need room for several sections or members.
max_len_of() {
  case "$1" in
    fuzz_script|fuzz_linker_command_line) echo 16384 ;;
    fuzz_linker) echo 16384 ;;
    fuzz_device_db) echo 16384 ;;
    fuzz_coff_reader|fuzz_archive_reader|fuzz_librarian|fuzz_hex_image) echo 32768 ;;
    fuzz_palude_command_line) echo 8192 ;;
    *) echo 8192 ;;
  esac
}
# Dictionaries of the keywords a reader looks for.
dict_of() {
  case "$1" in
    fuzz_script|fuzz_linker_command_line) echo "$top/tests/fuzz/dict/script.dict" ;;
    fuzz_device_db) echo "$top/tests/fuzz/dict/device_db.dict" ;;
    fuzz_linker) echo "$top/tests/fuzz/dict/linker.dict" ;;
  esac
}
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$top/tests/fuzz/seeds/${t#fuzz_}"
  [ -d "$seeds" ] || seeds=
  options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$build/"
           -max_len="$(max_len_of "$t")" -print_final_stats=1)
  dict=$(dict_of "$t")
  [ -n "$dict" ] && options+=(-dict="$dict")
  # The linker's seeds are whole links of a few kilobytes: its inputs change
  # length freely from the start. Text readers: lengths grow faster than by
  # default, so that even a short run reaches long lines.
  if [ "$t" = fuzz_linker ]; then
    options+=(-len_control=0)
  elif [ -n "$dict" ]; then
    options+=(-len_control=20)
  fi
  echo "== $t for ${seconds}s"
  # A finding fails the run (and so CI); its input is kept in the build
  # directory as crash-*, timeout-* or oom-*.
  (cd "$build" && "$build/fuzz-bin/$t" "${options[@]}" "$corpus" $seeds 2>&1 | tail -n 12;
   exit "${PIPESTATUS[0]}")
done
