#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tunecrate95:
#   tools/run.sh [database.dat]
# Any arguments are passed on to build/bin/tcr95.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target tcr95
exec build/bin/tcr95 "$@"
