#!/usr/bin/env bash
# The profile-guided build's own stage build runs the caller's job count: HF_JOBS, else
# CMAKE_BUILD_PARALLEL_LEVEL, else the HF_PGO_JOBS it was configured with.
# Usage: pgo_jobs_test.sh CMAKE SOURCE_DIR BUILD_DIR
set -uo pipefail
cmake=$1 root=$2 dir=$3
failures=0
"$cmake" -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHF_PGO=ON -DHF_PGO_JOBS=3 \
  -DHF_BUILD_TESTS=OFF -DHF_BUILD_BENCH=OFF >/dev/null || exit 1
# The one step of the stage's commands (joined by " && ") that builds it.
line=$(ninja -C "$dir" -t commands hf_pgo_profile | grep -F -- '--target hollowfield hf_resources' |
  awk -v RS=' && ' '/--target hollowfield hf_resources/ { print; exit }')
[ -n "$line" ] || { echo "FAILED: no stage build command"; exit 1; }
# The stage's cmake replaced by one that prints its arguments.
stub=$dir/print_args
printf '#!/bin/sh\necho "$@"\n' >"$stub"
chmod +x "$stub"
line=${line//"$cmake"/$stub}
expect() {  # expect NAME WANTED ENV...
  local name=$1 wanted=$2
  shift 2
  local got
  got=$(env -u HF_JOBS -u CMAKE_BUILD_PARALLEL_LEVEL "$@" sh -c "$line")
  if [[ " $got " == *" --parallel $wanted "* ]]; then echo "ok: $name"; else
    echo "FAILED: $name: $got"
    failures=$((failures + 1))
  fi
}
expect "HF_JOBS" 5 HF_JOBS=5 CMAKE_BUILD_PARALLEL_LEVEL=2
expect "CMAKE_BUILD_PARALLEL_LEVEL" 2 CMAKE_BUILD_PARALLEL_LEVEL=2
expect "the configured count" 3
exit $((failures > 0))
