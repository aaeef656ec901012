#!/usr/bin/env bash
# Shared by the scripts: install what is missing, then configure and build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libglm-dev zlib1g-dev libsqlite3-dev libcpp-httplib-dev)

# Parallel jobs of every build step and test run, nested builds included (they read HF_JOBS).
HF_JOBS=${HF_JOBS:-$(nproc)}
case $HF_JOBS in '' | *[!0-9]* | 0)
  echo "HF_JOBS must be a positive number of jobs, not '$HF_JOBS'" >&2
  exit 2 ;;
esac
export HF_JOBS

# Processor seconds per source file of the program's first build, measured (g++ 12): the
# everyday build, and the profile-guided one (instrumented stage, auto-play, build with the
# profile, link-time pass).
HF_OBJECT_SECONDS=4
HF_PGO_OBJECT_SECONDS=9

hf_missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

hf_install() {
  local missing
  mapfile -t missing < <(hf_missing_packages)
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# hf_sources FOLDER...: how many .cpp files the folders hold.
hf_sources() {
  local n=0 f
  for f in "$@"; do
    [ -d "$ROOT/$f" ] && n=$((n + $(find "$ROOT/$f" -name '*.cpp' | wc -l)))
  done
  echo "$n"
}

# hf_estimate OBJECTS SECONDS_PER_OBJECT: minutes of wall time for HF_JOBS jobs on this machine,
# sharing the processors with the load already on it.
hf_estimate() {
  local cores load
  cores=$(nproc)
  load=$(cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo 0)
  awk -v n="$1" -v s="$2" -v jobs="$HF_JOBS" -v cores="$cores" -v all="$(nproc --all)" -v load="$load" 'BEGIN {
    j = jobs < cores ? jobs : cores
    if (load + j > all) j = j * all / (load + j)
    if (j < 1) j = 1
    printf "%d\n", int(n * s / j / 60 + 0.5) + 1
  }'
}

# hf_configure DIR BUILD_TYPE [cmake args...]. Configured every time, so a changed argument
# reaches an existing build folder too.
hf_configure() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

# hf_build DIR [TARGET...]: builds (everything without targets) and shows the build's lines,
# with a line of its own whenever 30 seconds pass without one.
hf_build() {
  local dir=$1 t args=()
  shift
  for t in "$@"; do args+=(--target "$t"); done
  cmake --build "$dir" --parallel "$HF_JOBS" "${args[@]}" 2>&1 | hf_progress
}

# Copies its input line by line; on 30 s of silence (HF_PROGRESS_SECONDS) prints the time so far
# and the last step.
hf_progress() {
  local start=$SECONDS line="" chunk step="" quiet=${HF_PROGRESS_SECONDS:-30}
  while :; do
    if IFS= read -r -t "$quiet" chunk; then
      line+=$chunk
      printf '%s\n' "$line"
      [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]] && step=" (at step ${BASH_REMATCH[1]})"
      line=""
    elif [ $? -gt 128 ]; then
      # Timed out: keep what came of a line that is not finished yet.
      line+=$chunk
      echo "... still building, $((SECONDS - start)) s so far$step"
    else
      line+=$chunk
      [ -n "$line" ] && printf '%s\n' "$line"
      return 0
    fi
  done
}
