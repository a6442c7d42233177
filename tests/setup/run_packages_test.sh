#!/usr/bin/env bash
# scripts/run's set-up on a fresh clone: its package list, with everything those packages pull
# in, holds no package that only the tests need, and scripts/build --programs built the three
# programs and the distribution folder with the test and benchmark frameworks out of reach,
# and nothing of the tests.
set -euo pipefail
source_dir=$1
fresh=$(cat "$2")
fail() { echo "FAILED: $*" >&2; exit 1; }

run=$("$fresh/quorra/scripts/setup" --list --run)
tests_only=$("$fresh/quorra/scripts/setup" --list | grep -vxF -f <(printf '%s\n' "$run"))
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

for f in quorra quorrax quorra-install dist/QUORRAX.EXE dist/INSTALL.EXE dist/QUORRAX.HLP dist/MENU.DAT; do
  [ -f "$fresh/build/$f" ] || fail "scripts/build --programs made no $f"
done
for f in tests/unit_tests tests/e2e_tests bench/startup_bench; do
  [ ! -e "$fresh/build/$f" ] || fail "scripts/build --programs built $f"
done
"$fresh/build/quorra" --version | grep -q . || fail "the fresh quorra does not answer --version"
echo "scripts/run's packages: $(printf '%s\n' "$run" | wc -l); the tests' own: $(printf '%s\n' "$tests_only" | wc -l)"
