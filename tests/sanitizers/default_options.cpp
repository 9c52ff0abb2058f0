// Linked into every program of the sanitizer build. The sanitizer runtimes
// read these before main, so each program finds its suppressions and fails
// on every finding however it is started: by ctest, by an end-to-end test,
// or by hand. Options in ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS are
// applied after these and so can still change them for one run.

extern "C" {

const char* __asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1:halt_on_error=1";
}

const char* __lsan_default_options() {
    return "suppressions=" GLUTHEIDE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
