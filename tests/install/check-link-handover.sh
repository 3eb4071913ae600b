#!/usr/bin/env bash
# What the desktop entry's `k2760 %u` does while the program runs: a second start hands its link
# to the running program over the command socket and ends with the answer; a refused link ends
# with status 2 and its reason; a second start without a link only brings the window up. The
# program runs offscreen against the simulated card, in a home of its own.
#   check-link-handover.sh PROGRAM
set -euo pipefail
program=$1
home=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$home/program.log" ] && cat "$home/program.log" >&2; exit 1; }

mkdir -p "$home/run" "$home/config/k2760"
chmod 700 "$home/run"
printf '[General]\nLANGUAGE=1\n' >"$home/config/k2760/settings.ini"
chmod 600 "$home/config/k2760/settings.ini"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS K2760_SYSROOT K2760_PPPD

"$program" --simulate >"$home/program.log" 2>&1 &
pid=$!
# Up once it answers on its socket (the card's start-up done), within a deadline.
for _ in $(seq 1 300); do
  "$program" status >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
"$program" status >/dev/null 2>&1 || fail "the program did not come up within 30 s"

out=$("$program" 'tel:+86 138-0013-8000' 2>"$home/err") || fail "tel: link: status $?: $(cat "$home/err")"
[ "$out" = "Call page: +8613800138000" ] || fail "tel: link answered '$out'"

status=0
"$program" 'tel:123%0AATD110' >/dev/null 2>"$home/err" || status=$?
[ "$status" = 2 ] || fail "a link with a line break: status $status"
grep -qx 'The link holds a control character.' "$home/err" || fail "refusal: $(cat "$home/err")"

status=0
"$program" 'mailto:li@example.com' >/dev/null 2>"$home/err" || status=$?
[ "$status" = 2 ] || fail "a mailto: link: status $status"
grep -qx 'Not a tel: or sms: link: mailto:li@example.com' "$home/err" ||
  fail "refusal: $(cat "$home/err")"

status=0
"$program" 'tel:1' 'tel:2' >/dev/null 2>"$home/err" || status=$?
[ "$status" = 2 ] || fail "two links: status $status"

"$program" >/dev/null 2>&1 || fail "a second start without a link did not end cleanly"
kill -0 "$pid" 2>/dev/null || fail "the running program ended"
echo "link hand-over ok"
