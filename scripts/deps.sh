#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Libraxis need.
# Safe to run again: packages already present are not fetched a second time.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-dev
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc unixodbc
  postgresql odbc-postgresql sqlite3 # a throw-away server and a second client for the search database tests
  libsodium-dev zlib1g-dev
  libpoppler-cpp-dev libxml2-dev # the full-text index reads PDF and HTML books
  poppler-utils # pdftotext, the reference the indexing benchmark is measured against
  libgtest-dev libgmock-dev libbenchmark-dev
  libstorm-dev # an independent DCL implode codec, for the tests and benchmarks only
  xdg-utils shared-mime-info
  strace # stops lxstool at chosen system calls in the interrupted-install checks
  qt6-translations-l10n # Qt's own dialog texts in the user's language
  desktop-file-utils appstream libxml2-utils lintian dpkg-dev file man-db # packaging and its checks
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
