#!/usr/bin/env bash
# One entry point for developers and CI.
#   ./ryno.sh test            install what is missing, build, run the frame benchmarks with
#                             their bars halved, then the unit and GPU tests
#   ./ryno.sh test-sanitize   the same tests built with AddressSanitizer, LeakSanitizer and
#                             UBSan (RYNO_SANITIZE=ON), in the folder build-sanitize
#   ./ryno.sh play [FILE [OPTIONS]]
#                             install what is missing, build, then play FILE (with the player's
#                             options) or the sample demo; headless, the sample is captured to
#                             PNG files at 10 frames per second in the folder capture
set -euo pipefail
# A FILE given to "play" names a file from the folder the script was called in.
caller=$PWD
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
    # The frame benchmarks run first, alone on the machine and with their bars halved, so that
    # a frame several times slower cannot land while a busy machine's noise does not block it.
    # Other benchmarks and the fuzzers are run by hand; everything else runs next.
    frames_ok=1
    # Their ratio lines are printed when they pass too, for the record of each run.
    bench_log="$build_dir/frame-benchmarks.log"
    if RYNO_BENCH_BAR_SCALE=0.5 ctest --test-dir "$build_dir" -L bench -V \
      -R '^render_(frame_cycle|renderer_lpp)_bench$' >"$bench_log" 2>&1; then
      grep -E '^[0-9]+: (frame cycle|light pre-pass),' "$bench_log" || true
    else
      cat "$bench_log"
      frames_ok=0
    fi
    ctest --test-dir "$build_dir" --output-on-failure -LE 'bench|fuzz' -j "$(nproc)"
    if [ "$frames_ok" = 0 ]; then
      echo "the frame benchmarks missed their halved bars (see above)" >&2
      exit 1
    fi
    ;;
  test-sanitize)
    build_dir=${RYNO_BUILD_DIR:-build-sanitize}
    # A debug build: it compiles much faster with the sanitizers, and their reports name exact lines.
    prepare -DRYNO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # The sanitizer options (stop at the first UBSan report, the leak suppressions of
    # tools/lsan-suppressions.txt) come with each test from CTest.
    ctest --test-dir "$build_dir" --output-on-failure -LE 'bench|fuzz' -j "$(nproc)"
    ;;
  play)
    build_dir=${RYNO_BUILD_DIR:-build}
    prepare
    shift
    build_path=$(cd "$build_dir" && pwd)
    player="$build_path/bin/ryno"
    if [ $# -gt 0 ]; then
      cd "$caller"
      exec "$player" "$@"
    fi
    # The sample plays from its own folder, where its setup file is found.
    sample="$build_path/samples/demo"
    if [ "${RYNO_HEADLESS:-0}" = 1 ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
      mkdir -p capture
      # Frames of an earlier run would mix with this one's.
      rm -f capture/frame_*.png
      capture="$PWD/capture"
      cd "$sample"
      exec "$player" show.demo.ini -cap "$capture/frame.png" -capfps 10
    fi
    cd "$sample"
    exec "$player" show.demo.ini
    ;;
  *)
    echo "usage: $0 test | test-sanitize | play [FILE [OPTIONS]]" >&2
    exit 2
    ;;
esac
