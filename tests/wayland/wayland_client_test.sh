#!/usr/bin/env bash
# The client on Wayland: a headless weston, the real service on free ports, and the
# client on Qt's wayland platform logging in as a visitor. The login window must come
# on the screen, the login must go through and the room window must come on the screen.
#   wayland_client_test.sh BIN_DIR
# Ends with 77 (skipped) only where weston or Qt's wayland platform is not installed.
set -euo pipefail
bin=$1

command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$qt_plugins/platforms/libqwayland-generic.so" ] ||
  { echo "skipped: Qt's wayland platform (qt6-wayland) is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}
wait_for() {
  for _ in $(seq 1 300); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Wayland wants a runtime folder that only its user may enter.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="wayland-tarnelo-$$"
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1024 --height=600 --idle-time=0 \
  >"$work/weston.out" 2>&1 &
pids+=($!)
wait_for '[ -S "$XDG_RUNTIME_DIR/$socket" ]' || fail "weston did not start"

mkdir -p "$work/state"
: >"$work/service.out"
room=$((20000 + RANDOM % 30000)) # its voice port is room + 2500
"$bin/tarnelo-service" --db "$work/state/service.db" --room "$room:0" --web-port 0 >"$work/service.out" 2>&1 &
pids+=($!)
wait_for 'grep -q "^ready$" "$work/service.out"' || fail "the service did not start"
read -r _ _ _ control _ _ _ web < <(grep "^room $room " "$work/service.out")
site=${web%/tarnelochatwebroot/}
cat >"$work/tarnelo.ini" <<INI
[deployment]
chat_host=127.0.0.1
web_base=$web
upload_base=$site
site=$site
directory_base=$site
INI

home="$work/home"
mkdir -p "$home/config" "$home/data"
rc=0
env -u DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  TARNELO_CONFIG="$work/tarnelo.ini" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  QTWEBENGINE_DISABLE_SANDBOX=1 TARNELO_TRY_ROOM=Visitor \
  timeout 120 "$bin/tarnelo" "tarnelo:Room_1${room}Room_2${control}Room_3" >"$work/client.out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the client ended with $rc"
grep -q "^tarnelo: login window shown (wayland)$" "$work/client.out" || fail "no login window on Wayland"
grep -q "^tarnelo: in room $room with .*Visitor" "$work/client.out" || fail "the client did not enter the room"
grep -q "^tarnelo: room window shown$" "$work/client.out" || fail "no room window on Wayland"
grep "^tarnelo:" "$work/client.out"
