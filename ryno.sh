#!/usr/bin/env bash
# One entry point for developers and CI.
#   ./ryno.sh test            install what is missing, build, run the unit and GPU tests
#   ./ryno.sh test-sanitize   the same tests built with AddressSanitizer, LeakSanitizer and
#                             UBSan (RYNO_SANITIZE=ON), in the folder build-sanitize
set -euo pipefail
cd "$(dirname "$0")"

prepare() {
  tools/setup-packages.sh
  cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
  cmake --build "$build_dir"
}

case "${1:-}" in
  test)
    build_dir=${RYNO_BUILD_DIR:-build}
    prepare
    # Benchmarks and fuzzers are run by hand; CI runs everything else.
    ctest --test-dir "$build_dir" --output-on-failure -LE 'bench|fuzz' -j "$(nproc)"
    ;;
  test-sanitize)
    build_dir=${RYNO_BUILD_DIR:-build-sanitize}
    # A debug build: it compiles much faster with the sanitizers, and their reports name exact lines.
    prepare -DRYNO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # The sanitizer options (stop at the first UBSan report, the leak suppressions of
    # tools/lsan-suppressions.txt) come with each test from CTest.
    ctest --test-dir "$build_dir" --output-on-failure -LE 'bench|fuzz' -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 test | test-sanitize" >&2
    exit 2
    ;;
esac
