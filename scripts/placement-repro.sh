#!/usr/bin/env bash
# Starts piko N times under Xvfb + openbox with a stored window position and
# records where the window's frame and client area land, and what is stored
# after closing. Usage: placement-repro.sh [piko-binary] [runs] [display]
set -u
piko=${1:-$(dirname "$0")/../build/piko}
runs=${2:-20}
display=${3:-:93}
left=${PIKO_LEFT:-11250}
top=${PIKO_TOP:-8850}
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config HOME=$work
mkdir -p "$XDG_CONFIG_HOME"
ini="$XDG_CONFIG_HOME/ぴこれだ.ini"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
${PIKO_WM_WRAP:-} openbox >/dev/null 2>&1 &
wm=$!
sleep 1
cleanup() { kill "$wm" "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

stored() { grep -E "^$1=" "$ini" | head -1 | cut -d= -f2 | tr -d '\r"'; }
setpos() { sed -i -E "s/^PosLeft=.*/PosLeft=$1/; s/^PosTop=.*/PosTop=$2/" "$ini"; }

start_and_close() { # prints "clientX clientY frameX frameY"
    ${PIKO_WRAP:-} "$piko" >/dev/null 2>&1 &
    local pid=$!
    local w
    w=$(xdotool search --sync --onlyvisible --pid "$pid" --name 'ぴこれだ' 2>/dev/null | head -1)
    sleep "${PIKO_SETTLE:-1.5}"
    local info cx cy fx fy
    info=$(xwininfo -id "$w")
    cx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    cy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    # The frame's top-left: the client less the window manager's extents.
    local ext
    ext=$(xprop -id "$w" _NET_FRAME_EXTENTS | sed -nE 's/.*= //p' | tr -d ,)
    local el=0 et=0
    [ -n "$ext" ] && read -r el _ et _ <<<"$ext"
    fx=$((cx - el)); fy=$((cy - et))
    xdotool windowactivate --sync "$w" key --clearmodifiers alt+F4 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$cx $cy $fx $fy"
}

# A first run writes the settings file.
start_and_close >/dev/null
good=0
for i in $(seq "$runs"); do
    setpos "$left" "$top"
    read -r cx cy fx fy < <(start_and_close)
    sl=$(stored PosLeft); st=$(stored PosTop)
    want_x=$((left / 15)); want_y=$((top / 15))
    verdict=bad
    if [ "$fx" = "$want_x" ] && [ "$fy" = "$want_y" ] && [ "$sl" = "$left" ] && [ "$st" = "$top" ]; then
        verdict=good; good=$((good + 1))
    fi
    echo "run $i: client $cx,$cy frame $fx,$fy stored $sl,$st $verdict"
done
echo "good: $good of $runs"

# Repeated starts without resetting: the stored position must not drift.
setpos "$left" "$top"
for i in 1 2 3 4 5; do start_and_close >/dev/null; echo "after start $i: stored $(stored PosLeft),$(stored PosTop)"; done
