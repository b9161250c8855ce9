// The host program's tests run klo in this process: its Mesa llvmpipe threads still wind down
// when the process ends, and LeakSanitizer's end-of-process tracer crashes on them under load
// ("Tracer caught signal 11"). Leaks of the same paths are checked where klo runs on its own:
// scripts/test.sh runs each screen under LeakSanitizer, and the window tests run klo as a program.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
