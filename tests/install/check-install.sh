#!/usr/bin/env bash
# Installs the build into staging folders and checks what lands where: every file of each
# component and nothing else, the icons at their sizes, the man pages readable, the installed
# program finding its own library, and the header, library and pkg-config file building a program.
#   check-install.sh BUILD_DIR LIBDIR VERSION RPATH
# RPATH is the install's search path ("" when the library folder is the system's, which the
# loader searches anyway: the staged library is then named with LD_LIBRARY_PATH).
set -euo pipefail
build=$1 libdir=$2 version=$3 rpath=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The expected list of one component (or all), as paths under the prefix, sorted.
expected() {
  grep -v '^#' "$here/expected-files.txt" |
    awk -v c="$1" 'c == "" || $1 == c { print $2 }' |
    sed -e "s|LIBDIR|$libdir|" -e "s|VERSION|$version|" | sort
}
landed() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }

for component in Program Development Demo; do
  cmake --install "$build" --prefix "$work/$component" --component "$component" >/dev/null
  diff <(expected "$component") <(landed "$work/$component") ||
    fail "component $component: the files above differ (< expected, > installed)"
done
prefix=$work/all
cmake --install "$build" --prefix "$prefix" >/dev/null
diff <(expected "") <(landed "$prefix") || fail "full install: the files above differ"

[ -L "$prefix/$libdir/libk2760.so" ] || fail "libk2760.so is not a link to the versioned library"
[ "$(readlink "$prefix/$libdir/libk2760.so.0")" = "libk2760.so.$version" ] ||
  fail "libk2760.so.0 does not name libk2760.so.$version"
objdump -p "$prefix/$libdir/libk2760.so.$version" | grep -q 'SONAME *libk2760.so.0$' ||
  fail "the library's soname is not libk2760.so.0"
for program in k2760 k2760-sim k2760-sim-pppd; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done

# The installed program uses the installed library, not the build tree's.
search=()
[ -n "$rpath" ] || search=(LD_LIBRARY_PATH="$prefix/$libdir")
resolved=$(env -u LD_LIBRARY_PATH "${search[@]}" ldd "$prefix/bin/k2760" |
  awk '$1 == "libk2760.so.0" { print $3 }')
[ "$(realpath "$resolved")" = "$(realpath "$prefix/$libdir/libk2760.so.$version")" ] ||
  fail "the installed k2760 loads libk2760.so.0 from '$resolved'"
env "${search[@]}" "$prefix/bin/k2760" --version | grep -qx "k2760 $version" ||
  fail "the installed k2760 --version"

for size in 16 22 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/k2760.png" | grep -q "$size x $size" ||
    fail "the ${size}x${size} icon has another size"
done

for page in k2760 k2760-sim; do
  text=$(zcat "$prefix/share/man/man1/$page.1.gz")
  [ -n "$text" ] || fail "man page $page is empty"
  if command -v groff >/dev/null; then
    warnings=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
  fi
done

# The dial-up files are the root step's own.
diff <(cd "$prefix/share/k2760/dialup" && cat ppp/peers/k2760 chatscripts/k2760) \
  <(d=$work/dialup; "$here/../../scripts/install-dialup.sh" "$d" >/dev/null;
    cat "$d/etc/ppp/peers/k2760" "$d/etc/chatscripts/k2760") || fail "dial-up files differ"

# A program of one's own, built against the installed header and library through pkg-config.
cat >"$work/use.c" <<'C'
#include <k2760.h>
#include <stdio.h>
int main(void) {
  /* Ordinal 1 exists in every build of the library; 0 never does. */
  if (k2760_export(1) == NULL || k2760_export(0) != NULL) return 1;
  puts("ok");
  return 0;
}
C
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
pkg-config --exists k2760 || fail "pkg-config does not find k2760.pc"
[ "$(pkg-config --modversion k2760)" = "$version" ] || fail "k2760.pc has another version"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/use" "$work/use.c" $(pkg-config --cflags --libs k2760) \
  -Wl,-rpath,"$prefix/$libdir" || fail "a program does not build with pkg-config's flags"
[ "$("$work/use")" = ok ] || fail "a program built against the installed library does not run"
echo "install layout ok"
