#!/usr/bin/env bash
# Installs what is missing, builds, lays out the runtime folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/bin/varnok "$@"
