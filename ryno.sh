#!/usr/bin/env bash
# One entry point for developers and CI.
#   ./ryno.sh test   install what is missing, build, run the unit and GPU tests
set -euo pipefail
cd "$(dirname "$0")"
build_dir=${RYNO_BUILD_DIR:-build}

prepare() {
  tools/setup-packages.sh
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
  cmake --build "$build_dir"
}

case "${1:-}" in
  test)
    prepare
    # Benchmarks and fuzzers are run by hand; CI runs everything else.
    ctest --test-dir "$build_dir" --output-on-failure -LE 'bench|fuzz' -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 test" >&2
    exit 2
    ;;
esac
