#!/usr/bin/env bash
# Installs the Debian packages that the build needs when they are missing.
#   install-deps.sh build   compiler and CMake
#   install-deps.sh test    the same and GoogleTest
set -euo pipefail
want="g++ cmake make"
[ "${1:-build}" = test ] && want="$want libgtest-dev"
missing=
for p in $want; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
