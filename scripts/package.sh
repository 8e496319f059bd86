#!/usr/bin/env bash
# Builds the Debian package into build/: varnok_<version>_<arch>.deb.
#   sudo dpkg -i build/varnok_*.deb && sudo apt-get -f install   (or: sudo apt install ./build/varnok_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd build
cpack -G DEB
ls -1 "$PWD"/varnok_*.deb
