#!/usr/bin/env bash
# The main job: shows the helper as a Claude app would meet it.
set -euo pipefail
build=${1:-build}
"$build/voxwell-mcp" --help || true
