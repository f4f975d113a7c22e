#!/usr/bin/env bash
# CI stage: the cross builds. Builds for 64-bit ARM (aarch64), the
# big-endian IBM Z (s390x) and Windows (mingw-w64) with Debian's cross
# compilers, through the presets of those names, and runs each build's
# tests under qemu-user or wine. Installs what it needs when it is missing
# (as root, with apt-get).
# Usage: tests/cross/run.sh [PRESET...]   (all three when none is named)
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build googletest nlohmann-json3-dev
          g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
          g++-mingw-w64-x86-64 wine wine64)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(aarch64 s390x windows)
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
for preset in "${presets[@]}"; do
  echo "== The $preset build, its tests under emulation"
  started=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # Under load, wine now and then fails to start a process at all (its
  # CreateProcess gives ERROR_INTERNAL_ERROR, or a test program never
  # starts): a Windows test that fails is run once more, and fails the
  # stage when it fails again.
  repeat=()
  [ "$preset" != windows ] || repeat=(--repeat until-pass:2)
  ctest --preset "$preset" -j "$jobs" "${repeat[@]}"
  echo "-- $preset: $((SECONDS - started)) s"
done
