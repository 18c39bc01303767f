#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, in one line of its own; apt's output
# goes to a log file that it names, and is shown only when the install fails. Does nothing when
# the packages are all there.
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

log=$(mktemp "${TMPDIR:-/tmp}/voxwell-setup.XXXXXX.log")
echo "setup: installing the Debian packages the build and the tests need (apt-get's output: $log): ${missing[*]}"
# Passed through env, as sudo would drop it from the environment: with the output in the log, a
# question asked on the terminal would only look like a hang.
if ! { "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
       "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
     } </dev/null >"$log" 2>&1; then
  echo "setup: the install failed; apt-get's output ($log):" >&2
  cat "$log" >&2
  exit 1
fi
