#!/usr/bin/env bash
# The demo's service has every room its own directory offers: each room of the rooms
# page, and the room the directory's "Sales Room" entry opens (room 15003 on port
# 15003), answers on its control port and on its voice port (room number + 2500).
#   demo_rooms_test.sh BIN_DIR
set -euo pipefail
bin=$1
# The demo's ports are fixed: it runs in a network namespace of its own.
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: no network namespace can be made here"
  exit 77
fi

work=$(mktemp -d)
export TARNELO_TEST_WORK=$work
exec unshare -rn bash -s "$bin" <<'INNER'
set -euo pipefail
bin=$1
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
  cat "$work/service.log" >&2 2>/dev/null || true
  exit 1
}
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# A page of the demo's web server, as the directory asks for it (no curl needed).
fetch() {
  exec 3<>/dev/tcp/127.0.0.1/8380
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
  cat <&3
  exec 3<&-
}

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
"$bin/tarnelo-service" --demo --db "$work/service.db" --bots 1 --rate 0 >"$work/service.log" 2>&1 &
service=$!
for _ in $(seq 1 200); do
  grep -qx ready "$work/service.log" && break
  sleep 0.1
done
grep -qx ready "$work/service.log" || fail "the demo's service did not start"

for lang in EN AR; do
  page=$(fetch "/Rooms/getAllRooms.php?lang=$lang")
  # Rows are "<0>users<1>Arabic name<2>room<3>port<4>…", HTML-escaped in the page.
  listed=$(printf '%s\n' "$page" | sed -n 's/.*&lt;2&gt;\([0-9]*\)&lt;3&gt;\([0-9]*\)&lt;4&gt;.*/\1 \2/p')
  [ -n "$listed" ] || fail "the $lang rooms page lists no room: $page"
  printf '%s\n' "$listed" | grep -qx "1 15001" || fail "the demo room is not listed ($lang): $listed"
  printf '%s\n' "$listed" | grep -qx "15003 15003" || fail "the sales room is not listed ($lang): $listed"
  # The menu's sales room is offered whatever the pages say.
  offered=$(printf '%s\n15003 15003\n' "$listed" | sort -u)
  while read -r room port; do
    answers "$port" || fail "room $room: nothing answers on its control port $port"
    answers $((room + 2500)) || fail "room $room: nothing answers on its voice port $((room + 2500))"
  done <<<"$offered"
done

# A demo database from before the sales room gets it at the next start.
kill "$service"
wait "$service" 2>/dev/null || true
"$bin/tarnelo-service" --db "$work/service.db" room del 15003 >"$work/admin.log" 2>&1 || fail "cannot remove the room"
"$bin/tarnelo-service" --demo --db "$work/service.db" --bots 0 >"$work/service.log" 2>&1 &
for _ in $(seq 1 200); do
  grep -qx ready "$work/service.log" && break
  sleep 0.1
done
grep -qx "room 15003 control 15003 voice 17503 web http://127.0.0.1:8380/tarnelochatwebroot/" "$work/service.log" ||
  fail "the restarted demo does not run the sales room"
grep -qx "room 1 control 15001 voice 2501 web http://127.0.0.1:8380/tarnelochatwebroot/" "$work/service.log" ||
  fail "the restarted demo does not run the demo room"
echo "ok"
INNER
