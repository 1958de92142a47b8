#!/usr/bin/env bash
# The main window's frame as a window manager draws it: on an X server of
# 1024x768 with openbox keeping a 40 px taskbar free at the bottom, the tool
# starts on the simulated board and the frame openbox puts around it (its
# title bar and borders) must lie inside the free area, and must be no wider
# or taller than the allowance the tool's size at load keeps for it.
#
#   bench/frame-fit.sh DISPLAY [BUILD_DIR]      e.g. bench/frame-fit.sh :29
#
# Needs Xvfb, openbox, xdotool and xprop (apt-get install xvfb openbox
# xdotool x11-utils). Prints the frame and "frame-fit: ok", or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
DPY=${1:?display, e.g. :29}
BUILD=$(cd "${2:-${BUILD_DIR:-build}}" && pwd)
TOOL=$BUILD/src/programmazione-gsm
ALLOW_W=16 ALLOW_H=40 TASKBAR=40
for b in Xvfb openbox xdotool xprop xwininfo; do
  command -v $b >/dev/null || { echo "manca $b" >&2; exit 1; }
done
[ -x "$TOOL" ] || { echo "manca $TOOL: compilare prima" >&2; exit 1; }

WORK=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT
sed "s#<bottom>0</bottom>#<bottom>$TASKBAR</bottom>#" /etc/xdg/openbox/rc.xml > "$WORK/rc.xml"
Xvfb "$DPY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$DPY
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox --config-file "$WORK/rc.xml" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q ", $((768 - TASKBAR))" && break; sleep 0.1; done
# A settings store of its own: the run must not change the user's port choice.
XDG_CONFIG_HOME=$WORK "$TOOL" --demo >/dev/null 2>&1 & pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Programmazione e Test GSM" 2>/dev/null | tail -1) || true
  [ -n "$win" ] && xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break
  sleep 0.1
done
[ -n "$win" ] || { echo "finestra principale non trovata" >&2; exit 1; }
sleep 1  # the tool's own check of its frame runs after the window manager's
read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
X=$(xwininfo -id "$win" | awk "/Absolute upper-left X/{print \$4}")
Y=$(xwininfo -id "$win" | awk "/Absolute upper-left Y/{print \$4}")
WIDTH=$(xwininfo -id "$win" | awk "/^  Width/{print \$2}")
HEIGHT=$(xwininfo -id "$win" | awk "/^  Height/{print \$2}")
top=$((Y - t)) bottom=$((Y + HEIGHT + b)) left=$((X - l)) right=$((X + WIDTH + r))
echo "client ${WIDTH}x${HEIGHT} at $X,$Y; frame left $l right $r top $t bottom $b;" \
     "frame from $left,$top to $right,$bottom in 1024x$((768 - TASKBAR))"
fail=0
[ $((l + r)) -le $ALLOW_W ] && [ $((t + b)) -le $ALLOW_H ] \
  || { echo "la cornice supera la tolleranza ${ALLOW_W}x${ALLOW_H}" >&2; fail=1; }
[ "$top" -ge 0 ] && [ "$left" -ge 0 ] && [ "$right" -le 1024 ] && [ "$bottom" -le $((768 - TASKBAR)) ] \
  || { echo "la cornice esce dall'area libera" >&2; fail=1; }
[ $fail = 0 ] && echo "frame-fit: ok"
exit $fail
