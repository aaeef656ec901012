#!/usr/bin/env bash
# Shared by scripts/play and scripts/test: install what is missing, then configure and build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libglm-dev zlib1g-dev libsqlite3-dev libcpp-httplib-dev)

hf_install() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# hf_build DIR BUILD_TYPE [cmake args...]
hf_build() {
  local dir=$1 type=$2; shift 2
  # Configured every time, so a changed argument reaches an existing build folder too.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" --parallel "${HF_JOBS:-$(nproc)}"
}
