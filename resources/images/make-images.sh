#!/usr/bin/env bash
# Paints the program's own pictures (window icon, start-up picture) into
# resources/images/ with make-images.cpp. Needs qt6-base-dev and fonts-dejavu-core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC -O1 "$here/make-images.cpp" -o "$tmp/make-images" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make-images" "$here"
