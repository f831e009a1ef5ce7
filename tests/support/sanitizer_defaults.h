#pragma once
// Included by exactly one file of each test program: what its sanitizers do unless the
// environment says otherwise.

// The address sanitizer's watch of __tls_get_addr is off. The runtime of this compiler
// (clang 14) takes a block of a library's thread-local storage that happens to start 16 bytes
// into a page for one with the header of an old C library, and records a range read from
// the two words before it: the leak check at the exit then reads that range and its tracer
// crashes ("Tracer caught signal 11"), as it did in about one run in four of a test with the
// toolkit's file chooser. Without the watch, such storage is not scanned for pointers; what
// the libraries keep there is theirs (below).
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

// The desktop bus and X libraries that SDL's video start-up loads keep a few buffers for the
// life of the process, and so do the toolkit's type system and its font and drawing libraries
// once dialogs have run, the keyboard map library of SDL's Wayland driver, and the GL driver of a
// window's renderer; they are not the program's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb\n"
         "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libgtk-3.so\n"
         "leak:libgdk-3.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo\n"
         "leak:libharfbuzz\nleak:libatk\nleak:libGLX_mesa.so\nleak:swrast_dri.so\n"
         "leak:libLLVM\nleak:libxkbcommon\n";
}
