#!/usr/bin/env bash
# Sets up, builds and runs Vantrel on a Debian machine.
#   ./build.sh run [engine args]  build (Release) and start the engine
#   ./build.sh test               build and run every test
#   ./build.sh test-asan          the same under AddressSanitizer + UBSan
#   ./build.sh test-tsan          the threaded tests under ThreadSanitizer
#   ./build.sh bench              build the benchmarks (Release) and run them
set -euo pipefail
cd "$(dirname "$0")"

install_missing() { # extra apt-get options, then the packages
  local opts=$1; shift
  local need=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  echo "Installing missing packages: ${need[*]}" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $opts "${need[@]}"
}
install_missing "" g++ cmake ninja-build libgtest-dev libbenchmark-dev libgaviotatb-dev gaviotatb
# Test oracles and data: the PGN checker, and the World Championship games
# shipped with networkx (its recommended plotting stack is not needed).
install_missing --no-install-recommends pgn-extract python3-networkx bzip2

jobs=$(nproc 2>/dev/null || echo 4)
configure() { # dir, extra cmake args
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

what=${1:-run}
[ $# -gt 0 ] && shift
case "$what" in
  run)
    configure build-release -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
    exec ./build-release/vantrel "$@" ;;
  test)
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600 ;;
  test-asan)
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_ASAN=ON
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 ;;
  test-tsan)
    configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TSAN=ON
    TSAN_OPTIONS=halt_on_error=1 \
      ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 900 -R "${1:-.}" ;;
  bench)
    configure build-bench -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_BENCH=ON
    for b in build-bench/bench_*; do "$b"; done ;;
  *)
    echo "usage: $0 run|test|test-asan|test-tsan|bench" >&2; exit 2 ;;
esac
