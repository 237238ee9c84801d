# The sanitizers' run-time options for the tests of build-sanitize/ (sourced
# by scripts/sanitize.sh).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize/lsan.supp:print_suppressions=0
