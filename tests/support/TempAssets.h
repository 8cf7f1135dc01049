#pragma once
// Test support: a throwaway assets/ folder, made the engine's asset root for the test's life.
// The previous root comes back and the asset caches are emptied when it goes, so the next test
// reads nothing of this one's files.
#include <initializer_list>
#include <string>

#include "support/TempFolder.h"

namespace hop::test {

class TempAssets : public TempFolder {
 public:
  TempAssets();
  ~TempAssets();

  // Copies folders of the shipped assets/ ("catalogues", "Languages") into this one.
  void CopyShipped(std::initializer_list<const char*> folders) const;

 private:
  std::string previousRoot_;
};

}  // namespace hop::test
