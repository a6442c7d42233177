#!/usr/bin/env bash
# The uninstall target after `cmake --install` to a prefix of the user's: every installed file
# is gone, also when a Debian package was made in the same build folder in between (its staged
# install is not the user's), Quorra's own folders are gone, and a second uninstall has nothing
# to do.
set -euo pipefail
fresh=$(cat "$1")
build=$fresh/build
prefix=$fresh/prefix
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$fresh/install.log" 2>&1 || { cat "$fresh/install.log"; fail "cmake --install failed"; }
installed=$(cd "$prefix" && find . -type f | sort)
for f in ./bin/quorra ./bin/quorrax ./bin/quorra-install ./lib/quorra/dist/QUORRAX.EXE ./share/man/man1/quorra.1.gz \
         ./share/doc/quorra/copyright; do
  printf '%s\n' "$installed" | grep -qxF "$f" || fail "cmake --install put no $f under the prefix"
done
if command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$fresh/package" >"$fresh/cpack.log" 2>&1) || { cat "$fresh/cpack.log"; fail "cpack failed"; }
fi

outside=$(grep -v "^$prefix/" "$build/installed-files.txt" || true)
[ -z "$outside" ] || fail "the install record names files outside the prefix: $outside"

cmake --build "$build" --target uninstall >"$fresh/uninstall.log" 2>&1 || { cat "$fresh/uninstall.log"; fail "the uninstall failed"; }
left=$(cd "$prefix" && find . -type f | sort)
[ -z "$left" ] || fail "the uninstall left: $left"
for folder in lib/quorra share/doc/quorra; do
  [ ! -e "$prefix/$folder" ] || fail "the uninstall left the folder $folder"
done
grep -q "Removed $prefix/bin/quorrax" "$fresh/uninstall.log" || fail "the uninstall does not name what it removed"
cmake --build "$build" --target uninstall 2>&1 | grep -q "Nothing to remove" || fail "a second uninstall did not say there is nothing to remove"
echo "installed and removed $(printf '%s\n' "$installed" | wc -l) files"
