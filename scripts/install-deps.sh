#!/usr/bin/env bash
# Installs the Debian packages the program, its build and its tests need.
# Idempotent: packages already present are not touched, and apt is not called at all
# when nothing is missing.
set -euo pipefail

PACKAGES=(
  qt6-base-dev libqt6sql6-ibase qt6-declarative-dev qt6-translations-l10n libqt6svg6
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  zlib1g-dev libicu-dev libzint-dev
  libfreexl-dev libquazip1-qt6-dev libxlsxwriter-dev
  fonts-noto-cjk fonts-droid-fallback xvfb xauth zbar-tools poppler-utils desktop-file-utils
  ninja-build ccache cmake g++ pkg-config dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The firebird server package asks for a SYSDBA password through debconf; we never use the
# system service (tests start their own server process), so let it take its default quietly.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get update"
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The Debian package starts a system firebird service; the program and its tests never use it.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl stop firebird3.0 2>/dev/null || true; fi
echo "install-deps: done"
