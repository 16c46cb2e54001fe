#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavlix need.
# Only missing packages are installed; when everything is present this returns at once.
# With --package, also what building and checking the Debian package needs.
set -euo pipefail

packages=(
  build-essential g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-multimedia-dev libqt6opengl6-dev libgl-dev
  libpng-dev zlib1g-dev libjpeg-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pgn-extract stockfish gnuchess fairy-stockfish gnushogi
  shared-mime-info desktop-file-utils
  fonts-liberation2 fonts-dejavu-core fonts-droid-fallback fonts-symbola
)
if [[ "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev lintian man-db)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
