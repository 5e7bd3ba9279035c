#!/usr/bin/env bash
# scripts/demo with two clients and the directory: every file lands in the demo's
# folder (the user's home stays empty), the first client's end leaves the service to
# the second, and the last one's end stops it.
#   demo_script_test.sh SOURCE_TREE BIN_DIR
set -euo pipefail
tree=$1
bin=$2
if [ "$bin" != "$tree/build/bin" ]; then
  echo "skipped: the demo runs the programs of $tree/build only"
  exit 77
fi
# The demo's ports are fixed: it runs in a network namespace of its own.
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: no network namespace can be made here"
  exit 77
fi

work=$(mktemp -d)
export TARNELO_TEST_WORK=$work
exec unshare -rn bash -s "$tree" <<'INNER'
set -euo pipefail
tree=$1
work=$TARNELO_TEST_WORK
ip link set lo up
cleanup() {
  for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/*.log >&2 2>/dev/null || true
  exit 1
}
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
export TARNELO_DEMO_DIR="$work/demo" TARNELO_DEMO_SKIP_SETUP=1
export DISPLAY= WAYLAND_DISPLAY=
cd "$tree"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The pid of the client or directory program with this home folder.
program_of() {
  local dir entries
  for dir in /proc/[0-9]*; do
    entries=()
    { mapfile -d '' entries <"$dir/environ"; } 2>/dev/null || continue
    [[ " ${entries[*]} " == *" XDG_CONFIG_HOME=$work/demo/home/$2/config "* ]] || continue
    [ "$(readlink "$dir/exe" 2>/dev/null)" = "$tree/build/bin/$1" ] && echo "${dir#/proc/}" && return 0
  done
  return 0
}
# The session bus daemons started with this demo's folder.
bus_of_demo() {
  local dir entries
  for dir in /proc/[0-9]*; do
    [ "$(cat "$dir/comm" 2>/dev/null)" = dbus-daemon ] || continue
    entries=()
    { mapfile -d '' entries <"$dir/environ"; } 2>/dev/null || continue
    [[ " ${entries[*]} " == *" TARNELO_DEMO_DIR=$work/demo "* ]] && echo "${dir#/proc/}"
  done
  return 0
}
wait_for() {
  for _ in $(seq 1 200); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

scripts/demo --name Anna >"$work/first.log" 2>&1 &
first=$!
wait_for '[ -n "$(program_of tarnelo Anna)" ]' || fail "the first client did not start"
answers 15001 || fail "the demo's service does not answer"
scripts/demo --client Badr >"$work/second.log" 2>&1 &
wait_for '[ -n "$(program_of tarnelo Badr)" ]' || fail "the second client did not start"
scripts/demo --directory >"$work/directory.log" 2>&1 &
wait_for '[ -n "$(program_of Tarnelo_RoomList directory)" ]' || fail "the directory did not start"
# The directory writes its settings and registers the scheme once it shows.
wait_for '[ -f "$work/demo/home/directory/data/applications/tarnelo.desktop" ]' ||
  fail "the directory did not register its scheme in its home"

# Each client a machine of its own.
anna_keys=$(cat "$work"/demo/home/Anna/config/tarnelo/Software_kasfopkaspof*.ini 2>/dev/null || true)
badr_keys=$(cat "$work"/demo/home/Badr/config/tarnelo/Software_kasfopkaspof*.ini 2>/dev/null || true)
[ -n "$anna_keys" ] && [ "$anna_keys" != "$badr_keys" ] || fail "the two clients share a machine identity"

# The first client ends: the service stays for the others, and says so.
kill "$(program_of tarnelo Anna)"
wait_for 'grep -q "keeps running" "$work/first.log"' || fail "the demo did not say the service stays"
sleep 1
kill -0 "$first" 2>/dev/null || fail "the demo ended with its first client"
answers 15001 || fail "the service stopped with the first client"

# The last ones end: so does the service.
kill "$(program_of tarnelo Badr)"
kill "$(program_of Tarnelo_RoomList directory)"
wait_for '! kill -0 "$first" 2>/dev/null' || fail "the demo did not end after its last window"
! answers 15001 || fail "the service outlived the demo"
grep -q "has stopped" "$work/first.log" || fail "the demo did not say the service stopped"
# Nothing the demo started keeps running: no session bus of its own either.
wait_for '[ -z "$(bus_of_demo)" ]' || fail "the demo's session bus outlived it: $(bus_of_demo)"
# A quiet start: no set-up notes of the web engine among what the programs print.
! grep -h -e "qt.webenginecontext" -e "Sandboxing disabled" -e "XDG_RUNTIME_DIR not set" "$work"/*.log ||
  fail "the programs printed notes that are not for the user"

# Nothing of the demo in the user's home.
left=$(find "$HOME" -mindepth 1 | head -20)
[ -z "$left" ] || fail "the demo wrote into the home folder: $left"
echo "ok"
INNER
