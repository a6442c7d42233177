#!/usr/bin/env bash
# scripts/run's set-up on a fresh clone: its package list, with everything those packages pull
# in, holds no package that only the tests need, and scripts/build --programs builds the three
# programs and the distribution folder in a new build folder with the test and benchmark
# frameworks out of reach, building nothing of the tests.
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorra-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The repository as a clone has it: the tracked files of the working tree, nothing built.
clone=$work/quorra
mkdir -p "$clone"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -C "$clone" -xf -

run=$("$clone/scripts/setup" --list --run)
tests_only=$("$clone/scripts/setup" --list | grep -vxF -f <(printf '%s\n' "$run"))
[ -n "$run" ] || fail "scripts/setup --list --run names no package"
for p in googletest libgtest-dev libbenchmark-dev clang-16 llvm-16 tmux lintian; do
  printf '%s\n' "$tests_only" | grep -qxF "$p" || fail "$p is not among the packages only the tests need"
done

# What apt would install for the run list: the packages and their dependencies, recursively.
if command -v apt-cache >/dev/null; then
  closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
              --no-replaces --no-enhances $run | grep -v '^ ' | tr -d '<>' | sort -u)
  pulled=$(printf '%s\n' "$tests_only" | grep -xF -f <(printf '%s\n' "$closure") || true)
  [ -z "$pulled" ] || fail "scripts/run's packages install test-only packages: $pulled"
else
  echo "apt-cache is missing: the run list's dependencies are not checked"
fi

# The programs build where the test frameworks cannot be found.
QUORRA_BUILD_DIR="$work/build" "$clone/scripts/build" --programs \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "scripts/build --programs failed"; }
for f in quorra quorrax quorra-install dist/QUORRAX.EXE dist/INSTALL.EXE dist/QUORRAX.HLP dist/MENU.DAT; do
  [ -f "$work/build/$f" ] || fail "scripts/build --programs made no $f"
done
for f in tests/unit_tests tests/e2e_tests bench/startup_bench; do
  [ ! -e "$work/build/$f" ] || fail "scripts/build --programs built $f"
done
"$work/build/quorra" --version | grep -q . || fail "the fresh quorra does not answer --version"
echo "scripts/run's packages: $(printf '%s\n' "$run" | wc -l); the tests' own: $(printf '%s\n' "$tests_only" | wc -l)"
