#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the simulated
# amplifier (one unit plugged in). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing_packages

# Without a display Qt stops with a terse error; say what to do before building.
if [ "$(uname -s)" = Linux ] && [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot be shown." >&2
  echo "  Run it on the offscreen platform: QT_QPA_PLATFORM=offscreen bash tools/run.sh" >&2
  echo "  or take screenshots of every screen, as README.md says." >&2
  exit 1
fi

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target tessaly-sim tessaly
exec build/app/tessaly-sim "$@"
