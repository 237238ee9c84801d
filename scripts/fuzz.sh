#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and
# undefined behaviour sanitizers into build-fuzz/: the core library's own
# sources and the targets alone (the project's AURILO_FUZZ option). Runs each
# target once over its starting inputs (fuzz/corpus/<target>/), then fuzzes each
# for FUZZ_SECONDS seconds (default 60; 0 only runs the starting inputs). The inputs the
# fuzzer finds go to a scratch copy of the corpus under build-fuzz/, never
# into the tree.
# Exits non-zero on any crash, leak, sanitizer report, failed check or hang,
# naming the input that caused it. Such an input, saved into
# fuzz/corpus/<target>/, is run by the test fuzz_corpus_<target> of the normal
# build from then on (ctest -L fuzz).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build-fuzz
seconds=${FUZZ_SECONDS:-60}
targets=(catalog privateprofile versiondb updatedescriptor minisign adconfig)

for tool in clang-14 clang++-14 cmake ninja; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "fuzz: $tool is missing; run scripts/setup.sh first" >&2
        exit 1
    fi
done

echo "== building the fuzz targets in $build"
# A folder configured otherwise (an older layout of the fuzz build) starts anew.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q '^AURILO_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
if [[ ! -f "$build/build.ninja" ]]; then
    CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DAURILO_FUZZ=ON -DAURILO_BUILD_TESTS=OFF -DAURILO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS=halt_on_error=1:print_stacktrace=1:detect_leaks=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The one suppression file of the sanitizer runs; nothing in it is ours.
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize/lsan.supp:print_suppressions=0
# The readers' own warnings about damaged input would drown the report.
export QT_LOGGING_RULES='*=false'
# Each target's input files go to a folder of its own below this one.
export TMPDIR=$build/tmp

runs=$build/runs
rm -rf "$runs" "$TMPDIR"
mkdir -p "$runs" "$TMPDIR"

failed=()
report() { # target, log, inputs that caused it
    local target=$1 log=$2
    shift 2
    echo "!! fuzz_$target failed; the report is in $log:" >&2
    # The report with its stacks, from its first line on; else the log's end.
    local first='ERROR: |runtime error|fuzz check failed|Timeout|==[0-9]+=='
    if grep -qE "$first" "$log"; then
        awk -v first="$first" '$0 ~ first { on = 1 } on' "$log" | head -n 100 >&2 || true
    else
        tail -n 20 "$log" >&2
    fi
    local input
    for input in "$@"; do
        [[ -f $input ]] || continue
        echo "!! input: $input" >&2
        # The build folder of a CI run is gone with it; the bytes stay in its log.
        if (($(stat -c %s "$input") <= 8192)); then
            echo "!! its bytes (base64 -d to get them back): $(base64 -w0 "$input")" >&2
        fi
    done
    echo "!! Reproduce with: build-fuzz/fuzz/fuzz_$target <input>" >&2
    echo "!! Add the input to fuzz/corpus/$target/ (a name saying what it holds): the test" >&2
    echo "!! fuzz_corpus_$target (ctest -L fuzz) then runs it in every test run, and fails" >&2
    echo "!! until the fault is fixed, and for good after." >&2
    failed+=("$target")
}

for target in "${targets[@]}"; do
    binary=$build/fuzz/fuzz_$target
    seeds=$top/fuzz/corpus/$target
    work=$runs/$target
    artifacts=$work/artifacts
    corpus=$work/corpus
    mkdir -p "$artifacts" "$corpus"
    cp -R "$seeds/." "$corpus/"

    echo "== fuzz_$target: the starting inputs"
    mapfile -t files < <(find "$seeds" -type f | sort)
    if ! "$binary" -rss_limit_mb=2048 -timeout=25 "${files[@]}" >"$work/seeds.log" 2>&1; then
        report "$target" "$work/seeds.log" \
            "$(grep -oE 'Running: .*' "$work/seeds.log" | tail -n 1 | cut -d' ' -f2-)"
        continue
    fi

    ((seconds > 0)) || continue
    echo "== fuzz_$target: fuzzing for ${seconds}s"
    if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$work/fuzz.log" 2>&1; then
        mapfile -t found < <(find "$artifacts" -type f | sort)
        report "$target" "$work/fuzz.log" "${found[@]}"
        continue
    fi
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$work/fuzz.log" |
        sed "s/^/   /" || true
done

if ((${#failed[@]})); then
    echo "== fuzzing FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "== fuzzing passed: ${targets[*]}"
