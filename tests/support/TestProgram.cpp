// Part of every test program: before any test runs, assertions are made fatal and the
// temporary directory moves into the build tree, so that a test run never leaves files in the
// system's.
#include <cstdlib>
#include <filesystem>

#include "platform/core/Assert.h"

namespace {

const bool kPrepared = [] {
  hop::SetAssertionsFatal(true);
  std::filesystem::create_directories(HOP_TEST_TMPDIR);
  ::setenv("TMPDIR", HOP_TEST_TMPDIR, /*overwrite=*/1);
  return true;
}();

}  // namespace
