#!/usr/bin/env bash
# The program's start against its yardstick: the time from starting build/piko
# to the X server's map of its main window, and the same for bench/barewindow
# (a bare QMainWindow of the same size with a label), the two run in turn,
# under Xvfb without a window manager. The calendar is a user's second start:
# first-run settings written, a PIKO.CSV with the year's holidays and memos.
#
#   bench/startup.sh [BUILD_DIR] [ROUNDS] [OTHER_PIKO]
#
# OTHER_PIKO, another build's program (an earlier version), is measured in
# the same rounds.
# PIKO_BENCH_DISPLAY names the display to use (:190 unless told).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
rounds=${2:-40}
other=${3:-}
display=${PIKO_BENCH_DISPLAY:-:190}

for program in "$build/piko" "$build/bench/barewindow" "$build/bench/mapclock"; do
  [[ -x $program ]] || { echo "startup.sh: $program is not built" >&2; exit 1; }
done
if [[ -e /tmp/.X11-unix/X${display#:} ]]; then
  echo "startup.sh: display $display is taken; set PIKO_BENCH_DISPLAY" >&2
  exit 1
fi

home=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [[ -S /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.05
done

export HOME=$home XDG_CONFIG_HOME=$home/config DISPLAY=$display QT_QPA_PLATFORM=xcb
mkdir -p "$home/config" "$home/calendar"
printf '[System]\nPath=%s\nStart=2027年1月\n' "$home/calendar" >"$home/config/ぴこれだ.ini"

# The first start writes the first-run defaults; then the year gets its
# holidays, named, and a memo on every 15th.
"$build/bench/mapclock" --runs 1 --warmup 0 --settle 1000 "$build/piko" >/dev/null
"$build/piko" --list-holidays 2027-01-01 2027-12-31 | python3 -c '
import datetime, sys
holidays = dict(line.rstrip("\n").split("\t", 1) for line in sys.stdin if "\t" in line)
out = []
for m in range(1, 13):
    out.append("0,#2027-%02d-01#,\"\",\"%d月の予定\",0" % (m, m))
day = datetime.date(2027, 1, 1)
while day.year == 2027:
    key = day.isoformat()
    name = holidays.get(key, "")
    memo = "会議" if day.day == 15 else ""
    flag = -1 if name or day.isoweekday() == 7 else 0
    if name or memo or flag:
        out.append("1,#%s#,\"%s\",\"%s\",%d" % (key, name, memo, flag))
    day += datetime.timedelta(days=1)
sys.stdout.buffer.write(("\r\n".join(out) + "\r\n").encode("cp932"))
' >"$home/calendar/PIKO.CSV"

echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds"
"$build/bench/mapclock" --runs "$rounds" --warmup 3 "$build/piko" ${other:+"$other"} "$build/bench/barewindow"
