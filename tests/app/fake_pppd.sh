#!/bin/bash
# A scripted pppd for the dialler tests. Driven by the environment:
#   FAKE_PPPD_RECORD  file that receives "ARG <arg>", "ENV <name=value>", "PASSWORD <text>", "PID <n>"
#   FAKE_PPPD_LINES   lines to print one by one; a line "pause <seconds>" pauses instead
#   FAKE_PPPD_HOLD    when 1, stay up after the lines until a signal (a held connection)
#   FAKE_PPPD_IGNORE_TERM  when 1, SIGTERM is ignored (only SIGKILL ends it)
#   FAKE_PPPD_EXIT    exit code at the end (default 0); SIGTERM ends with 5, as pppd does
set -u

password_fd=""
previous=""
for argument in "$@"; do
  [ "$previous" = "passwordfd" ] && password_fd="$argument"
  previous="$argument"
done
password=""
if [ -n "$password_fd" ]; then
  IFS= read -r -d '' -u "$password_fd" password || true
fi

# The signal handling is in place before the record tells the test this child is up.
if [ "${FAKE_PPPD_IGNORE_TERM:-0}" = 1 ]; then
  trap '' TERM
else
  trap 'echo "Terminating on signal 15"; exit 5' TERM
fi

if [ -n "${FAKE_PPPD_RECORD:-}" ]; then
  {
    echo "PID $$"
    for argument in "$@"; do echo "ARG $argument"; done
    env | while IFS= read -r line; do echo "ENV $line"; done
    echo "PASSWORD $password"
  } > "$FAKE_PPPD_RECORD.part"
  mv "$FAKE_PPPD_RECORD.part" "$FAKE_PPPD_RECORD"
fi

while IFS= read -r line; do
  case "$line" in
    # In the background: bash runs a trap only once a foreground command ends, and a signal
    # must end this child at once, as it ends pppd.
    "pause "*) sleep "${line#pause }" & wait $! ;;
    "") ;;
    *) echo "$line" ;;
  esac
done <<< "${FAKE_PPPD_LINES:-}"

if [ "${FAKE_PPPD_HOLD:-0}" = 1 ]; then
  while :; do sleep 0.05; done
fi
exit "${FAKE_PPPD_EXIT:-0}"
