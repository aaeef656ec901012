#!/usr/bin/env bash
# The scripts' build helpers: the build's lines pass through whole, a silent stretch gets a line
# of its own, a failed build fails the caller, and a bad HF_JOBS is refused.
# Usage: build_output_test.sh SOURCE_DIR
set -uo pipefail
root=$1
failures=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

out=$(HF_JOBS=x bash -c "source '$root/scripts/setup.sh'" 2>&1)
check "a bad HF_JOBS exits 2" test $? -eq 2
check "a bad HF_JOBS is named" grep -q "HF_JOBS must be a positive number" <<<"$out"

(
  set -e
  source "$root/scripts/setup.sh"
  HF_PROGRESS_SECONDS=1
  # A slow step whose line comes in two pieces: the piece before the pause is kept.
  out=$({ echo "[1/3] Building a.o"; sleep 2.5; printf 'warn'; sleep 1.5; echo 'ing: x'; printf 'last'; } | hf_progress)
  check "lines pass through" grep -qx "\[1/3\] Building a.o" <<<"$out"
  check "silence gets a progress line" grep -q "^\.\.\. still building, [0-9]* s so far (at step 1/3)$" <<<"$out"
  check "a line cut by a pause is whole" grep -qx "warning: x" <<<"$out"
  check "an unfinished last line is kept" test "$(tail -n 1 <<<"$out")" = last

  cmake() { echo "[1/1] Linking x"; return 3; }
  status=0
  hf_build /nowhere >/dev/null || status=$?
  check "a failed build fails" test "$status" -ne 0
  exit "$failures"
)
failures=$((failures + $?))
[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
