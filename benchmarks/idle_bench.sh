#!/usr/bin/env bash
# Idle cost: the client in a quiet room of a local service against a bare Qt window
# (a focused line edit and a 580 ms label ticker), side by side in one Xvfb. Prints
# the share of a core each process tree uses (the client with its web engine
# processes) over the same period, and the ratio. Never fails on the figures.
#
#   benchmarks/idle_bench.sh [SECONDS] [BUILD_BIN]     (default 60 s, build/bin)
#
# Needs Xvfb and xdotool. QT_QUICK_BACKEND=rhi in the environment shows the client
# with Qt Quick's OpenGL renderer for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bin="$(cd "${2:-build/bin}" && pwd)"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_bench: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "idle_bench: no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

room=$((30000 + RANDOM % 9000))
"$bin/tarnelo-service" --db "$work/db" room add "$room" >/dev/null
"$bin/tarnelo-service" --db "$work/db" --web-port 0 --room "$room:0" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready' "$work/service.log" && break; sleep 0.1; done
read -r _ _ _ control _ _ _ web < <(grep "^room $room " "$work/service.log")
origin="${web%%/tarnelochatwebroot/*}"
printf '[deployment]\nchat_host=127.0.0.1\nweb_base=%s\nupload_base=%s\nsite=%s\ndirectory_base=%s\n' \
  "$web" "$origin" "$origin" "$origin" >"$work/tarnelo.ini"

export TARNELO_CONFIG="$work/tarnelo.ini" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QTWEBENGINE_DISABLE_SANDBOX="${QTWEBENGINE_DISABLE_SANDBOX:-1}"
"$bin/tarnelo" "tarnelo:Room_1${room}Room_2${control}Room_3" >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
# The login window: its name box has the keyboard; Return logs in.
sleep 3
login=$(xdotool search --sync --onlyvisible --pid "$client" | head -1)
xdotool windowfocus --sync "$login" 2>/dev/null || true
xdotool type --delay 20 Idler
xdotool key Return
for _ in $(seq 200); do
  roomwin=$(xdotool search --onlyvisible --name "$room" 2>/dev/null | head -1 || true)
  [ -n "$roomwin" ] && break
  sleep 0.1
done
[ -n "${roomwin:-}" ] || { echo "idle_bench: the client did not enter the room" >&2; exit 1; }
xdotool windowfocus --sync "$roomwin" # the composer has the keyboard: its caret blinks

"$bin/bench_idle_bare" >/dev/null 2>&1 &
bare=$!
pids+=($bare)
sleep 10 # both settle: pages loaded, first paints done

tree() { echo "$1"; for c in $(pgrep -P "$1"); do tree "$c"; done; }
cpu_ns() { # nanoseconds on a CPU of every thread of a process tree (the scheduler's own count)
  local sum=0 t
  for p in $(tree "$1"); do
    for t in /proc/"$p"/task/*/schedstat; do
      sum=$((sum + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0)))
    done
  done
  echo "$sum"
}
threads() { # "pid/tid name nanoseconds" for every thread of a process tree
  local p t
  for p in $(tree "$1"); do
    for t in /proc/"$p"/task/*; do
      echo "${p}/${t##*/} $(tr ' ' '_' <"$t/comm" 2>/dev/null) $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)"
    done
  done
}
threads "$client" >"$work/threads0"
c0=$(cpu_ns "$client"); b0=$(cpu_ns "$bare")
sleep "$seconds"
c1=$(cpu_ns "$client"); b1=$(cpu_ns "$bare")
threads "$client" >"$work/threads1"
awk -v c=$((c1 - c0)) -v b=$((b1 - b0)) -v s="$seconds" -v backend="${QT_QUICK_BACKEND:-default}" 'BEGIN {
  cp = c / 1e7 / s; bp = b / 1e7 / s
  printf "idle over %d s (Qt Quick backend: %s)\n", s, backend
  printf "client tree: %.3f %% of a core (%.0f ms of CPU)\n", cp, c / 1e6
  printf "bare window: %.3f %% of a core (%.0f ms of CPU)\n", bp, b / 1e6
  if (b > 0) printf "ratio: %.2f\n", c / b; else print "ratio: the bare window used no measurable time"
}'
# Where the client's time went: its busiest threads over the period.
echo "client threads (ms of CPU):"
awk 'NR == FNR { before[$1] = $3; next }
     { d = ($3 - before[$1]) / 1e6; if (d >= 0.5) printf "  %8.1f  %s (%s)\n", d, $2, $1 }' \
  "$work/threads0" "$work/threads1" | sort -rn | head -12
