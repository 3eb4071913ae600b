#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate and says what the desktop needs to know: the
# program takes one URL, handles tel: and sms:, and sits under Network and Telephony.
#   check-desktop-entry.sh ENTRY        exit 77: skipped (no desktop-file-validate here)
set -euo pipefail
entry=$1
if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIPPED: desktop-file-validate is missing (Debian package desktop-file-utils)"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
grep -qx 'Exec=k2760 %u' "$entry" || fail "the Exec line does not hand over one URL"
grep -qx 'MimeType=x-scheme-handler/tel;x-scheme-handler/sms;' "$entry" ||
  fail "the entry does not handle tel: and sms:"
grep -qx 'Categories=Network;Telephony;' "$entry" || fail "categories"
grep -qx 'Icon=k2760' "$entry" || fail "the icon is not the themed k2760"
echo "desktop entry ok"
