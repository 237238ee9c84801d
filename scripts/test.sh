#!/usr/bin/env bash
# Sets everything up, builds, starts a virtual X server for the window, tray
# and hot-key tests, and runs every test through ctest. The tests start the
# local HTTP server they need themselves. Then, in turn:
# - the parsers' fuzz targets, each fuzzed for FUZZ_SECONDS (scripts/fuzz.sh);
# - a second build with AddressSanitizer and UndefinedBehaviorSanitizer
#   (build-sanitize/), whose whole test suite runs under the same display and
#   sound server (scripts/sanitize.sh).
# Arguments go to both ctest runs ("-L catalog" runs the catalog's tests).
# AURILO_QUICK=1 leaves out the fuzzing and the sanitizers' build, for a quick
# run by hand; the test command of CI runs everything.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The tests' build keeps the house rules: no warning, and the sources in the
# project's format.
AURILO_CMAKE_OPTIONS="-DAURILO_WERROR=ON" bash "$top/scripts/setup.sh"
bash "$top/scripts/check-format.sh"

# A display of our own, so the tests never touch the user's desktop, and a
# sound server of our own whose only output is a null sink: the playback test
# records that sink's monitor.
display=:$((90 + RANDOM % 100))
while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((${display#:} + 1)); done
# -noreset: an X server resets when its last client leaves, and a test that
# connects at that moment is refused; tests come and go all the time.
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/aurilo-runtime.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'pulseaudio --kill 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --log-target=stderr \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=aurilo_null" \
    2>"$XDG_RUNTIME_DIR/pulseaudio.log" || echo "== no sound server: the playback test will fail"
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done
export DISPLAY=$display

# A stage that fails does not stop the next: one run tells all it can. Each
# says when it starts, against CI's time limit.
failed=()
stage() { # name, command...
    local name=$1
    shift
    echo "== $name, at $((SECONDS / 60)) min $((SECONDS % 60)) s"
    "$@" || failed+=("$name")
}
normal_tests() ( cd "$top/build" && ctest --output-on-failure --parallel 2 "$@" )
stage "tests" normal_tests "$@"
if [[ ${AURILO_QUICK:-0} != 1 ]]; then
    stage "fuzzing" bash "$top/scripts/fuzz.sh"
    stage "tests under the sanitizers" bash "$top/scripts/sanitize.sh" "$@"
fi
if ((${#failed[@]})); then
    printf '== FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
