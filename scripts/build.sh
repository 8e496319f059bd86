#!/usr/bin/env bash
# Configures (once) and builds into build/, then makes sure the runtime folder beside the
# executable has its working folders.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja
fi
cmake --build build -j"$(nproc)"
for d in Backup GridDB Reports Excel; do
  mkdir -p "build/bin/$d"
done
