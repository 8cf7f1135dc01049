/*
 * Points the global asset root at this folder for the object's life; the destructor body restores
 * the old root before the base class deletes the files.
 */
#include "support/TempAssets.h"

#include "platform/core/Assets.h"

namespace hop::test {

TempAssets::TempAssets() : TempFolder("assets"), previousRoot_(Assets::Root()) {
  Assets::SetRoot(path().string());
}

TempAssets::~TempAssets() {
  Assets::SetRoot(previousRoot_);
}

void TempAssets::CopyShipped(std::initializer_list<const char*> folders) const {
  const auto shipped = std::filesystem::path(HOP_SOURCE_DIR) / "assets";
  for (const char* f : folders)
    std::filesystem::copy(shipped / f, path() / f, std::filesystem::copy_options::recursive);
}

}  // namespace hop::test
