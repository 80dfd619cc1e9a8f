// Linked into every program of the sanitizer build (RUOTA_SANITIZE), so that
// a test, the program a test starts and a run by hand all behave alike: the
// first report ends the program with a stack, and leaks count. Options in
// the environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still win.

extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:"
         "check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside libraries of others, each kept for the life of the process
// by design, never by us:
//   - on a real X server Qt runs a D-Bus thread, and a program that ends
//     normally leaves libdbus's read buffer of that thread behind;
//   - fontconfig reads its configuration once, the first time Qt looks
//     for a font (an SVG's text), and keeps it until exit: Qt never calls
//     FcFini, so every string and pattern of it counts as leaked (the
//     conversion's fuzz target, which ends without tearing Qt down, fails
//     at exit on any drawing with text).
const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}

}  // extern "C"
