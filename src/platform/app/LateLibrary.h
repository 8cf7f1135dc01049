#pragma once

// A system library the game's program loads at the first call into it, not at start-up
// (cmake/LateLibraries.cmake writes the calls).
namespace hop {

struct LateLibrary {
  const char* soname;
  const char* const* names;  // of the functions, in the order of `slots`
  void** slots;              // where each call jumps to: the loader until it has run
  unsigned long count;
  bool loaded;
};

}  // namespace hop

// Loads the library and fills its slots, once; a library that cannot be had ends the program
// as the dynamic loader would have at start-up.
extern "C" void hop_late_load(hop::LateLibrary* library);
