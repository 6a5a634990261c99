#!/usr/bin/env bash
# Sets up and runs the test suite: installs what is missing, builds the fuzz targets with clang
# and libFuzzer, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test with CTest (each fuzz target runs briefly as one of the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# b3sum, xxhash (xxh128sum), rhash and openssl: the reference tools the engine tests compare against;
# signify-openbsd and minisign: those the signature tests compare against; appstream validates the
# metainfo file.
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev clang-format desktop-file-utils shared-mime-info \
  b3sum xxhash rhash openssl signify-openbsd minisign appstream

fuzz="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_FUZZ=ON \
      -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCH=OFF -DTESSALY_BUILD_APP=OFF >/dev/null
cmake --build "$fuzz" --parallel

build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_SANITIZE=ON \
      -DTESSALY_BUILD_BENCH=OFF -DTESSALY_BUILD_APP=ON -DTESSALY_FUZZ_DIR="$fuzz/fuzz" >/dev/null
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
exec ctest --output-on-failure --timeout 600 -j "$(nproc)"
