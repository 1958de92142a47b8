#!/usr/bin/env bash
# Idle cost and start time of the tool, offscreen, connected to the simulated
# board with its port open and nothing running.
#
#   bench/idle-cost.sh [BUILD_DIR]      (IDLE_SECONDS=10 by default)
#
# Prints the time from start to the main window shown, the tool's CPU use
# over IDLE_SECONDS as a share of one core, and its ratio to idle-baseline (a
# bare window with a 50 ms timer that does nothing: the floor of any tick).
# Goals: window shown within 0.3 s, idle at most 0.3 % of a core.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-${BUILD_DIR:-build}}" && pwd)
IDLE=${IDLE_SECONDS:-10}
TOOL=$BUILD/src/programmazione-gsm
SIM=$BUILD/sim/periph-sim
BASE=$BUILD/bench/idle-baseline
for b in "$TOOL" "$SIM" "$BASE"; do
  [ -x "$b" ] || { echo "manca $b: compilare prima (cmake --build $BUILD)" >&2; exit 1; }
done

export QT_QPA_PLATFORM=offscreen GSM_REPORT_SHOWN=1
# A settings store of its own: the run must not change the user's port choice.
CONF=$(mktemp -d)
export XDG_CONFIG_HOME=$CONF
trap 'rm -rf "$CONF"' EXIT

now_ns() { date +%s%N; }

# CPU time of every thread of a process, in nanoseconds.
cpu_ns() {
  local total=0 run
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ < "$t" || continue
    total=$((total + run))
  done
  echo "$total"
}

# Starts a program, waits for its "shown" line, then reads its CPU time over
# IDLE seconds. Prints: start seconds, share of a core in percent.
measure() {
  local start shown line pid c0 c1
  start=$(now_ns)
  coproc PROG { exec "$@" 2>/dev/null; }
  pid=$PROG_PID
  if ! read -r -t 20 line <&"${PROG[0]}"; then
    kill "$pid" 2>/dev/null || true
    echo "nessuna finestra da $1" >&2
    exit 1
  fi
  shown=$(now_ns)
  sleep 1  # let the start settle
  c0=$(cpu_ns "$pid")
  sleep "$IDLE"
  c1=$(cpu_ns "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v s="$start" -v w="$shown" -v a="$c0" -v b="$c1" -v t="$IDLE" \
    'BEGIN { printf "%.3f %.3f\n", (w - s) / 1e9, (b - a) / (t * 1e9) * 100 }'
}

read -r base_start base_cpu < <(measure "$BASE")
read -r tool_start tool_cpu < <(measure "$TOOL" --demo --sim "$SIM")

awk -v ts="$tool_start" -v tc="$tool_cpu" -v bs="$base_start" -v bc="$base_cpu" -v t="$IDLE" 'BEGIN {
  printf "finestra mostrata dopo: %.3f s (base %.3f s, obiettivo <= 0.3 s)\n", ts, bs
  printf "CPU a riposo su %d s: %.3f %% di un core (base %.3f %%, obiettivo <= 0.3 %%)\n", t, tc, bc
  if (bc > 0) printf "rapporto con la base: %.2f\n", tc / bc
}'
