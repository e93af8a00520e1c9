#!/usr/bin/env bash
# Builds the tool chain with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; with clang present, also runs each fuzz target briefly.
# Installs the Debian packages it needs first when they are missing.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh" test
build="$top/build-test"
cmake -S "$top" -B "$build" -DVARNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The fuzz targets need clang with its libFuzzer runtime; without it they are skipped.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if command -v clang++ >/dev/null 2>&1 &&
   clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  "$top/tests/fuzz/run.sh" all "${VARNEL_FUZZ_SECONDS:-30}"
else
  echo "clang with libFuzzer not found: fuzz targets skipped"
fi
