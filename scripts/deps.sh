#!/usr/bin/env bash
# Installs the Debian packages the shell builds and tests with, and any named as arguments. Idempotent: it asks dpkg
# what is already there and only runs apt-get (one update, one install) for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config lld clang-format
  liblua5.4-dev lua-lpeg-dev lua-bitop-dev lua-cjson-dev libluajit-5.1-dev
  libcurl4-openssl-dev libssl-dev openssl
  nlohmann-json3-dev libsimdjson-dev rapidjson-dev libpcre2-dev libzip-dev
  libstb-dev libfreetype-dev libtweeny-dev libglm-dev
  libsqlite3-dev libspdlog-dev libfmt-dev libcli11-dev
  libsdl2-dev libasound2-dev libsndfile1-dev xvfb
  libcpp-httplib-dev nginx zlib1g-dev
  libasio-dev libprotobuf-dev protobuf-compiler
  libgtest-dev libgmock-dev libbenchmark-dev sox curl
  fonts-wqy-microhei
  python3
)
# Extra packages a front-door command needs (e.g. clang for the fuzz build).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
