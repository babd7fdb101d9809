#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the simulated
# amplifier (one unit plugged in). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing_packages

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target tessaly-sim tessaly
exec build/app/tessaly-sim "$@"
