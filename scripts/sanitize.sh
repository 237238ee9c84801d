#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs the whole ctest
# suite there; arguments go to ctest. scripts/test.sh runs it under its own
# display and sound server (DISPLAY, XDG_RUNTIME_DIR); without them, the
# tests that need a display or sound fail.
#
# Any report fails its test: ASan and UBSan stop at the first error (the code
# is built without recovery from UBSan's), and LeakSanitizer reports what a
# process leaves unfreed at its exit. What the libraries below us leave at
# exit is in scripts/sanitize/lsan.supp, each entry with its reason; nothing
# of the program's own code is ever suppressed there.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build-sanitize

# The benchmarks measure speed, which means nothing under the sanitizers.
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DAURILO_SANITIZE=ON -DAURILO_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all >/dev/null
fi
echo "== building with the address and undefined behaviour sanitizers in $build"
cmake --build "$build" --parallel "$(nproc)"

# shellcheck source=sanitize/options.sh
source "$top/scripts/sanitize/options.sh"

cd "$build"
ctest --output-on-failure --parallel 2 "$@"
