#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt skips what is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-private-dev qttools5-dev-tools qttools5-dev qttranslations5-l10n
  qtmultimedia5-dev libqt5multimedia5-plugins
  qtwebengine5-dev libqt5webchannel5-dev
  libqt5texttospeech5-dev qtspeech5-speechd-plugin speech-dispatcher-espeak-ng libspeechd-dev
  libqt5svg5-dev librsvg2-bin qt5-image-formats-plugins
  libquazip1-qt5-dev zlib1g-dev
  libmpv-dev ffmpeg
  libpoppler-qt5-dev libqrencode-dev
  libhttp-parser-dev
  libbluetooth-dev
  libxtst-dev libqt5x11extras5-dev libxcb1-dev libx11-dev libice-dev libsm-dev
  xdg-utils
  fonts-noto-cjk xvfb xauth x11-xserver-utils
  zbar-tools
  python3-pyftpdlib openssl unicode-data
  libbenchmark-dev wrk
  unzip file procps curl xdotool x11-utils iproute2
  xfwm4 openbox dbus xfce4-session xfce4-panel kwin-x11 plasma-desktop gnome-shell libglib2.0-bin
  xserver-xorg-core xserver-xorg-video-dummy
  fonts-noto-color-emoji
  libpng-dev
  zip
  lintian
  mold
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
