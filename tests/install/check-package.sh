#!/usr/bin/env bash
# Builds the Debian packages from the build (CPack, as `make package` does) into a scratch folder
# and checks them: control fields, the files of each package, and the k2760 package's maintainer
# scripts run in a scratch root (DPKG_ROOT, as `dpkg --root` runs them): the dial-up files put in
# place on configure and taken away, with nothing left, on remove.
#   check-package.sh BUILD_DIR LIBDIR VERSION      exit 77: skipped (no dpkg-deb here)
set -euo pipefail
build=$1 libdir=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (Debian packages dpkg, dpkg-dev); the packages are not checked"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
release=$version-1
program=$work/out/k2760_${release}_$arch.deb
dev=$work/out/libk2760-dev_${release}_$arch.deb
demo=$work/out/k2760-sim_${release}_$arch.deb
for deb in "$program" "$dev" "$demo"; do [ -f "$deb" ] || fail "no $(basename "$deb")"; done

field() { dpkg-deb -f "$1" "$2"; }
files() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
has_file() { files "$1" | grep -qx "$2" || fail "$(basename "$1") lacks $2"; }
lacks_file() { ! files "$1" | grep -q "$2" || fail "$(basename "$1") holds $2"; }
depends_on() {
  field "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$2" ||
    fail "$(basename "$1") does not depend on $2: $(field "$1" Depends)"
}

# k2760: the program, installable alone.
[ "$(field "$program" Package)" = k2760 ] || fail "package name"
[ "$(field "$program" Version)" = "$release" ] || fail "version $(field "$program" Version)"
[ "$(field "$program" Architecture)" = "$arch" ] || fail "architecture"
[ -n "$(field "$program" Maintainer)" ] || fail "no maintainer"
[ "$(field "$program" Section)" = comm ] || fail "section"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6dbus6 \
               libsqlite3-0 libc6 libstdc++6 fonts-wqy-microhei; do
  depends_on "$program" "$package"
done
! field "$program" Depends | grep -q 'libk2760' || fail "k2760 depends on its own library"
[ "$(field "$program" Recommends)" = ppp ] || fail "Recommends: $(field "$program" Recommends)"
field "$program" Description | grep -q 'K2760' || fail "description"
for path in /usr/bin/k2760 "/usr/$libdir/libk2760.so.$version" /usr/share/applications/k2760.desktop \
            /usr/share/icons/hicolor/48x48/apps/k2760.png \
            /usr/share/icons/hicolor/scalable/apps/k2760.svg /usr/lib/udev/rules.d/70-k2760.rules \
            /usr/share/man/man1/k2760.1.gz /usr/share/k2760/dialup/ppp/peers/k2760 \
            /usr/share/k2760/sounds/notify.wav /usr/share/doc/k2760/help-en.html; do
  has_file "$program" "$path"
done
lacks_file "$program" 'k2760-sim'
lacks_file "$program" 'include/'
lacks_file "$program" '^/etc/'
dpkg-deb -e "$program" "$work/control"
for script in postinst postrm; do
  [ -x "$work/control/$script" ] || fail "no executable $script"
done
grep -q '^libk2760 0 k2760' "$work/control/shlibs" || fail "no shlibs entry for libk2760.so.0"
# Stripped: with its debugging symbols the program is several times the size.
dpkg-deb -x "$program" "$work/root"
file "$work/root/usr/bin/k2760" | grep -q ', stripped' || fail "k2760 is not stripped"

# libk2760-dev and k2760-sim.
[ "$(field "$dev" Package)" = libk2760-dev ] || fail "dev package name"
depends_on "$dev" k2760
field "$dev" Depends | grep -q "k2760 (= $release)" || fail "libk2760-dev depends on another k2760"
for path in /usr/include/k2760.h "/usr/$libdir/libk2760.so" "/usr/$libdir/pkgconfig/k2760.pc"; do
  has_file "$dev" "$path"
done
[ "$(field "$demo" Package)" = k2760-sim ] || fail "demo package name"
for path in /usr/bin/k2760-sim /usr/bin/k2760-sim-pppd /usr/share/man/man1/k2760-sim.1.gz; do
  has_file "$demo" "$path"
done
! field "$demo" Depends | grep -q 'qt6' || fail "k2760-sim depends on Qt"

# The maintainer scripts in a scratch root.
root=$work/root
DPKG_ROOT=$root "$work/control/postinst" configure
cmp "$root/etc/ppp/peers/k2760" "$root/usr/share/k2760/dialup/ppp/peers/k2760" || fail "peer file"
cmp "$root/etc/chatscripts/k2760" "$root/usr/share/k2760/dialup/chatscripts/k2760" ||
  fail "chat script"
[ "$(stat -c %a "$root/etc/ppp/peers/k2760")" = 644 ] || fail "peer file mode"
DPKG_ROOT=$root "$work/control/postinst" configure  # again, as an upgrade does
DPKG_ROOT=$root "$work/control/postrm" upgrade
[ -f "$root/etc/ppp/peers/k2760" ] || fail "an upgrade removed the peer file"
DPKG_ROOT=$root "$work/control/postrm" remove
left=$(find "$root/etc" -mindepth 1)
[ -z "$left" ] || fail "left behind after remove: $left"
DPKG_ROOT=$root "$work/control/postrm" purge
echo "packages ok: $(cd "$work/out" && ls ./*.deb | tr '\n' ' ')"
