#include "platform/render/GpuHandle.h"

#include <algorithm>

namespace hop {
namespace {
// The engine has one thread; resources die on it.
std::vector<GpuNames>& Released() {
  static std::vector<GpuNames> released;
  return released;
}
}  // namespace

GpuHandle::~GpuHandle() {
  if (device != 0) Released().push_back(static_cast<const GpuNames&>(*this));
}

std::vector<GpuNames> TakeReleasedGpuNames(std::uint64_t serial) {
  std::vector<GpuNames> taken;
  auto& all = Released();
  auto keep = std::stable_partition(all.begin(), all.end(),
                                    [serial](const GpuNames& n) { return n.device != serial; });
  taken.assign(keep, all.end());
  all.erase(keep, all.end());
  return taken;
}

void ForgetGpuNames(std::uint64_t serial) {
  (void)TakeReleasedGpuNames(serial);
}

}  // namespace hop
