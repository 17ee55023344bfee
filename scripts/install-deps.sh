#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Lumaren need.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  qt6-translations-l10n                 # Qt's own texts (buttons, print dialog) in Hungarian
  qt6-base-private-dev                  # the tests queue a close as the window system hands it to Qt
  libsqlite3-dev sqlite3
  libsodium-dev
  libssl-dev                            # SHA-256 of the report files with the processor's own instructions
  libzstd-dev                           # the print engine keeps long documents' texts compressed
  zlib1g-dev                            # the HTTP client expands gzip answers as it reads them
  mdbtools-dev                          # reading Access files (libmdb)
  libgl-dev
  arj poppler-utils fonts-liberation fonts-dejavu-core
  xvfb xauth
  libxtst-dev                           # the window benchmarks send X input as a user does (XTest)
  openbox xdotool imagemagick x11-apps x11-utils   # looking at the windows under Xvfb with a window manager
  cups cups-client cups-bsd printer-driver-cups-pdf
  tinyproxy openssl        # the proxy and the test certificate of the live-update tests
  python3-dbf   # an independent dBASE writer for the conversion tests' fixtures
  dosfstools exfatprogs exfat-fuse fusefat   # FAT and exFAT media mounted through FUSE for the report sets' tests
  clang-14 libclang-rt-14-dev   # the fuzz entry points: libFuzzer and the sanitizers' run-time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node and npm for the network tests' SOAP server, only where the commands are missing (Debian's
# npm conflicts with a nodejs installed from elsewhere).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
