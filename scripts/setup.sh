#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: refreshes the package index, then installs only what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ninja-build clang-format
  # libraries
  nlohmann-json3-dev libboost-url1.81-dev libgtk-3-dev libwebkit2gtk-4.1-dev libpng-dev
  # Unicode data: the check and the generator of the event-name letter table
  libicu-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # real-window tests: virtual display, input, window manager, session bus
  xvfb xauth xdotool x11-utils x11-apps openbox wmctrl dbus dbus-x11 imagemagick
  python3 python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 desktop-file-utils xdg-utils
  # Windows cross-build of the resources and the image-header checks
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 python3-pefile
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
