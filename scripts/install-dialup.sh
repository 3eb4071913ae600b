#!/usr/bin/env bash
# The one root step for going online with a real card: installs the pppd peer file and its chat
# script, which hold what pppd accepts only from root-owned files (the passwordfd plugin, noauth,
# the connect script). Afterwards a user in group dip goes online with k2760, which passes only
# unprivileged options (the tty, the user name, the password over a pipe, the number to dial).
#   sudo make dialup-setup        (or: sudo scripts/install-dialup.sh [DESTDIR])
set -euo pipefail
destdir=${1:-}
if [ -z "$destdir" ] && [ "$(id -u)" -ne 0 ]; then
  echo "install-dialup: run as root (sudo make dialup-setup)" >&2
  exit 1
fi
peers="$destdir/etc/ppp/peers"
chatscripts="$destdir/etc/chatscripts"
install -d -m 0755 "$peers" "$chatscripts"

# No device here: a tty named in a privileged file could not be overridden by the program.
install -m 0644 /dev/stdin "$peers/k2760" <<'PEER'
# k2760: the K2760 card's data call. The program adds: the tty, its speed, nodetach,
# user NAME, passwordfd N (the password on a pipe) and set K2760_NUMBER=NUMBER.
plugin passwordfd.so
noauth
connect "/usr/sbin/chat -E -v -f /etc/chatscripts/k2760"
defaultroute
usepeerdns
noipdefault
noccp
lcp-echo-interval 30
lcp-echo-failure 4
PEER

# The number comes from the environment pppd gives its connect script (-E above).
install -m 0644 /dev/stdin "$chatscripts/k2760" <<'CHAT'
ABORT "NO CARRIER"
ABORT "ERROR"
ABORT "BUSY"
ABORT "NO DIALTONE"
TIMEOUT 45
"" "AT"
OK "ATD$K2760_NUMBER"
CONNECT ""
CHAT
echo "install-dialup: installed $peers/k2760 and $chatscripts/k2760"
echo "install-dialup: users who go online must be in group dip (adduser USER dip)"
