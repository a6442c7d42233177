#!/usr/bin/env bash
# A fresh clone as a new user has it: the tracked files of the sources in a new temporary
# folder, built there by `scripts/build --programs` (what scripts/run builds) with the test and
# benchmark frameworks out of reach. Its folder is written to the file named by $2, for the tests
# that use it; `fresh_clone.sh --remove <file>` removes it again.
set -euo pipefail
if [ "$1" = "--remove" ]; then
  [ -f "$2" ] && rm -rf "$(cat "$2")" "$2"
  exit 0
fi
source_dir=$1
record=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quorra-fresh.XXXXXX")
echo "$work" >"$record"
mkdir -p "$work/quorra"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -C "$work/quorra" -xf -
if ! QUORRA_BUILD_DIR="$work/build" "$work/quorra/scripts/build" --programs \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  echo "FAILED: scripts/build --programs failed in a fresh clone" >&2
  exit 1
fi
