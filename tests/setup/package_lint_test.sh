#!/usr/bin/env bash
# The Debian package of a fresh clone's build, as `cpack -G DEB` makes it: lintian reports no
# error and no warning, and the package has what Debian asks (architecture-dependent files under
# /usr/lib, compressed manual pages, copyright and changelog, a maintainer with a real address,
# section and priority) and recommends DOSBox and libasound2. Skipped where lintian is missing.
set -euo pipefail
fresh=$(cat "$1")
fail() { echo "FAILED: $*" >&2; exit 1; }
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (scripts/setup installs it): the package is not checked"
  exit 77
fi
rm -rf "$fresh/lint"
(cd "$fresh/build" && cpack -G DEB -B "$fresh/lint" >"$fresh/lint.log" 2>&1) || { cat "$fresh/lint.log"; fail "cpack failed"; }
deb=$(ls "$fresh/lint"/quorra_*.deb)

report=$(lintian --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
! printf '%s\n' "$report" | grep -qE '^[EW]: ' || fail "lintian reports errors or warnings"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/lib/quorra/dist/QUORRAX.EXE ./usr/lib/quorra/dist/INSTALL.EXE ./usr/share/man/man1/quorrax.1.gz \
         ./usr/share/doc/quorra/copyright ./usr/share/doc/quorra/changelog.gz; do
  printf '%s\n' "$contents" | grep -qxF "$f" || fail "the package has no $f"
done
! printf '%s\n' "$contents" | grep -q '^./usr/share/quorra' || fail "the package puts files in /usr/share/quorra"
control=$(dpkg-deb -f "$deb")
printf '%s\n' "$control" | grep -qE '^Maintainer: [^<]+ <[^@ ]+@[^@ >]+\.[a-z]+>$' || fail "no maintainer with an address"
! printf '%s\n' "$control" | grep -q '^Maintainer: .*@localhost' || fail "the maintainer's address is on localhost"
printf '%s\n' "$control" | grep -qx 'Section: utils' || fail "no section"
printf '%s\n' "$control" | grep -qx 'Priority: optional' || fail "no priority"
recommends=$(printf '%s\n' "$control" | sed -n 's/^Recommends: //p')
for p in dosbox libasound2; do
  printf '%s\n' "$recommends" | tr ',' '\n' | tr -d ' ' | grep -qx "$p" || fail "the package does not recommend $p"
done
