#pragma once
// Test support: assertions (HOP_ASSERT) are fatal in tests; a test that checks how a refused
// call recovers turns them into logged errors for its own scope.
#include "platform/core/Assert.h"

namespace hop::test {

class NonFatalAssertions {
 public:
  NonFatalAssertions() : before_(AssertionsFatal()) { SetAssertionsFatal(false); }
  ~NonFatalAssertions() { SetAssertionsFatal(before_); }
  NonFatalAssertions(const NonFatalAssertions&) = delete;
  NonFatalAssertions& operator=(const NonFatalAssertions&) = delete;

 private:
  bool before_;
};

}  // namespace hop::test
