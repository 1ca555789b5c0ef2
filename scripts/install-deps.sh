#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# As root it runs apt-get itself; otherwise it prints the exact command and stops.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git
  libturbojpeg0-dev libexiv2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core
  libpugixml-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  librsvg2-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg libimage-exiftool-perl imagemagick locales
  xvfb xauth xdotool x11-utils weston
  appstream desktop-file-utils xdg-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pipewire
  pipewire pipewire-bin wireplumber dbus-daemon gstreamer1.0-tools libpipewire-0.3-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
