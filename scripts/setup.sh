#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds Lyrabell.
# Usage: scripts/setup.sh [--test]   (--test adds what the test suite needs)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRABELL_BUILD_DIR:-$here/build}

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libfluidsynth-dev libsdl2-dev librtmidi-dev libasound2-dev libjack-jackd2-dev libsndfile1-dev
  timgm6mb-soundfont fonts-liberation2 fonts-dejavu-core
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    jackd2 pulseaudio pulseaudio-utils
    xvfb xauth xdotool imagemagick sox x11-utils python3 util-linux
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests and benchmarks need GoogleTest and Google Benchmark, installed only with --test.
checks=OFF
[[ "${1:-}" == "--test" ]] && checks=ON
mkdir -p "$build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRABELL_BUILD_TESTS=$checks \
  -DLYRABELL_BUILD_BENCH=$checks > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
