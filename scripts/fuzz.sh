#!/usr/bin/env bash
# Builds the parsers' fuzz targets (fuzz/) with clang, libFuzzer and the
# address and undefined behaviour sanitizers into build-fuzz/, runs each
# target once over its seed inputs (fuzz/corpus/<target>/), then fuzzes each
# for FUZZ_SECONDS seconds (default 60). The inputs the fuzzer finds go to a
# scratch copy of the corpus under build-fuzz/, never into the tree.
# Exits non-zero on any crash, leak, sanitizer report or hang, naming the
# input that caused it.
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
if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$top/fuzz" -B "$build" -G Ninja
fi
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS=halt_on_error=1:print_stacktrace=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$top/fuzz/lsan.supp:print_suppressions=0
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
    grep -E 'ERROR: |SUMMARY: |runtime error|fuzz check failed|Timeout|==[0-9]+==' "$log" |
        head -n 20 >&2 || true
    local input
    for input in "$@"; do
        echo "!! input: $input" >&2
    done
    echo "!! Once the parser is fixed, add the input to fuzz/corpus/$target/ so it stays fixed." >&2
    failed+=("$target")
}

for target in "${targets[@]}"; do
    binary=$build/fuzz_$target
    seeds=$top/fuzz/corpus/$target
    work=$runs/$target
    artifacts=$work/artifacts
    corpus=$work/corpus
    mkdir -p "$artifacts" "$corpus"
    cp -R "$seeds/." "$corpus/"

    echo "== fuzz_$target: the seed inputs"
    mapfile -t files < <(find "$seeds" -type f | sort)
    if ! "$binary" -rss_limit_mb=2048 -timeout=25 "${files[@]}" >"$work/seeds.log" 2>&1; then
        report "$target" "$work/seeds.log" \
            "$(grep -oE 'Running: .*' "$work/seeds.log" | tail -n 1 | cut -d' ' -f2-)"
        continue
    fi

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
