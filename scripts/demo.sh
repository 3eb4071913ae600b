#!/usr/bin/env bash
# Starts the program against a simulated card (or, without the program, the card alone).
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/k2760" ]; then
  exec "$build/bin/k2760" --simulate
fi
root=$(mktemp -d /tmp/k2760-demo.XXXXXX)
cat <<TXT
The simulated card runs in $root:
  serial port     $root/dev/ttyK2760
  control socket  $root/control   (try: echo 'ring 13800138000' | socat - UNIX-CONNECT:$root/control)
Stop it with Ctrl-C.
TXT
exec "$build/bin/k2760-sim" --root "$root"
