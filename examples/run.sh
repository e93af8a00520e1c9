#!/usr/bin/env bash
# Runs the built programs on the example: run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin="$1/bin"
work="$1/example"
rm -rf "$work"
mkdir -p "$work"
cp -r "$here"/. "$work"/
cd "$work"
echo "Example output in $work"
