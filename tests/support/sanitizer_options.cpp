// Sanitizer settings for the tests that write PDFs or lay them out (measuring text in the print font) or make
// HEIC photos, read by the sanitizer runtimes at start-up (options given in the environment, as
// scripts/sanitize gives them, come on top). Each such test lists this file among its own sources: from a
// static library the linker would not take it, since nothing of ours refers to it.
//
// fontconfig leaks a little while it reads its configuration, once per process, when the print font is looked
// up; x265, the HEVC encoder with which libheif makes the tests' HEIC photos, a little with every encoder;
// Tesseract the word lists (dawgs) of its LSTM model's dictionary, which its engine does not free when it
// ends. cairo is not instrumented, and the C library orders the time zone that cairo stamps a PDF with by
// futex locks that ThreadSanitizer cannot see: as for the window tests, ThreadSanitizer checks only our own
// code there.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libx265.so\nleak:libtesseract.so\n";
}

extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
