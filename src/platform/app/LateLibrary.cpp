#include "platform/app/LateLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" void hop_late_load(hop::LateLibrary* library) {
  // Two threads may make their first calls at once; the slots change only under the lock,
  // each in one aligned store, so a call elsewhere jumps either to the loader or to the function.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (library->loaded) return;
  void* handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "hoprally: cannot load %s: %s\n", library->soname, ::dlerror());
    std::_Exit(127);
  }
  for (unsigned long i = 0; i < library->count; ++i) {
    void* function = ::dlsym(handle, library->names[i]);
    if (!function) {
      std::fprintf(stderr, "hoprally: %s has no %s\n", library->soname, library->names[i]);
      std::_Exit(127);
    }
    library->slots[i] = function;
  }
  library->loaded = true;
}
