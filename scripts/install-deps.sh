#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, test, fuzz and
# benchmark, skipping those already installed. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libx11-dev libxt-dev libmotif-dev libxres-dev libxtst-dev
  libcairo2-dev libzip-dev zip libpng-dev zlib1g-dev libxcomposite-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb twm x11-utils xfonts-base xfonts-75dpi xfonts-100dpi fonts-urw-base35 fontconfig
  poppler-utils ghostscript librsvg2-bin libxml2-utils mupdf-tools python3-pdfminer
  libhersheyfont-dev hershey-fonts-data hp2xx man-db desktop-file-utils
  shared-mime-info libglib2.0-bin libgdk-pixbuf2.0-bin xdg-utils libfile-mimeinfo-perl
  clang-14 libclang-rt-14-dev
  g++-multilib
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(hp2xx python3 time)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
