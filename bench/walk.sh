#!/usr/bin/env bash
# Many more seeded walks than the suite runs, for as long as asked, with a
# progress line; each failing walk's shrunk table is kept in a file.
#
#   bench/walk.sh [--from N] [--seeds COUNT | --minutes M] [--steps S] [--jobs J] [--out DIR]
#
# Defaults: from seed 1000, 10 minutes, 400 steps a walk, 2 walks at a time,
# tables in /tmp/walk-<date>/seed-N.txt. A walk replays alone with
#   WALK_SEED=N WALK_STEPS=S build/tests/walk_tests --gtest_filter='WalkFromEnvironment.*'
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
FROM=1000 COUNT=0 MINUTES=10 STEPS=400 JOBS=2 OUT=/tmp/walk-$(date +%Y%m%d-%H%M%S)
while [ $# -gt 0 ]; do
  case "$1" in
    --from) FROM=$2; shift 2 ;;
    --seeds) COUNT=$2; MINUTES=0; shift 2 ;;
    --minutes) MINUTES=$2; COUNT=0; shift 2 ;;
    --steps) STEPS=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    *) echo "uso: $0 [--from N] [--seeds COUNT | --minutes M] [--steps S] [--jobs J] [--out DIR]" >&2; exit 2 ;;
  esac
done
TESTS=$BUILD/tests/walk_tests
[ -x "$TESTS" ] || { echo "manca $TESTS: compilare prima (cmake --build $BUILD --target walk_tests)" >&2; exit 1; }
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
END=$(( $(date +%s) + MINUTES * 60 ))

# One walk: its summary line on standard output, its table kept when it failed.
walk() {
  local seed=$1 log
  log=$(WALK_SEED=$seed WALK_STEPS=$STEPS "$TESTS" --gtest_filter='WalkFromEnvironment.*' 2>&1 || true)
  local line
  line=$(grep -m1 '^walk seed' <<<"$log" || echo "walk seed $seed: no summary (crash?)")
  if ! grep -q 'every invariant held' <<<"$line"; then
    printf '%s\n' "$log" >"$OUT/seed-$seed.txt"
  fi
  echo "$line"
}

seed=$FROM done=0 failed=0 steps=0
running=()
report() {
  printf '\r%d walks, %d steps, %d failing (tables in %s)   ' "$done" "$steps" "$failed" "$OUT"
}
more() {
  if [ "$COUNT" -gt 0 ]; then [ $((seed - FROM)) -lt "$COUNT" ]; else [ "$(date +%s)" -lt "$END" ]; fi
}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
while more || [ ${#running[@]} -gt 0 ]; do
  while more && [ ${#running[@]} -lt "$JOBS" ]; do
    walk "$seed" >>"$results" &
    running+=($!)
    seed=$((seed + 1))
  done
  wait -n 2>/dev/null || true
  alive=()
  for p in "${running[@]}"; do kill -0 "$p" 2>/dev/null && alive+=("$p"); done
  running=("${alive[@]}")
  done=$(grep -c '^walk seed' "$results" || true)
  failed=$(grep '^walk seed' "$results" | grep -vc 'every invariant held' || true)
  steps=$(grep -o '[0-9]* steps' "$results" | awk '{s += $1} END {print s + 0}')
  report
done
echo
grep -v 'every invariant held' "$results" | sort -t' ' -k3n || true
