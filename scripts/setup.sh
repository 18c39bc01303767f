#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Does nothing when they are all there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-14-dev
  libssl-dev libicu-dev libcurl4-openssl-dev libasio-dev nlohmann-json3-dev
  libplist-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-cryptography python3-regex openssl unzip time procps
  libkissfft-dev libspeexdsp-dev sox libsox-fmt-all sndfile-programs espeak-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "Please install these Debian packages as root, then run this again:" >&2
  echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${run[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
