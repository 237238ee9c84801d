# The sanitizers' run-time options for the tests of build-sanitize/ (sourced
# by scripts/sanitize.sh).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# new_delete_type_mismatch=0: Chromium inside QtWebEngine deletes objects
# through a pointer to a smaller type with sized delete, in the program's own
# process; ASan cannot suppress that report by library. Our code is checked
# for it at compile time (-Wdelete-non-virtual-dtor, in -Wall).
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize/lsan.supp:print_suppressions=0

# The browser engine composites in software, as with the Qt Quick software
# renderer it does, so no GL driver is loaded: Mesa's software driver
# (swrast_dri.so) keeps a small list of its own to the end and is unloaded
# at the display's close, before LeakSanitizer looks, which then cannot tell
# whose the list was. The normal test run keeps GL.
export QT_QUICK_BACKEND=software
