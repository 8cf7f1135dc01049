#include "platform/render/GpuHandle.h"

#include <algorithm>

namespace hop {
namespace {

// Set once the queue below is destroyed at exit: textures held by other static caches may die
// after it, and their names go with the process anyway.
constinit bool queueGone = false;

struct ReleasedQueue {
  std::vector<GpuNames> names;
  ~ReleasedQueue() { queueGone = true; }
};

// The engine has one thread; resources die on it.
ReleasedQueue& Released() {
  static ReleasedQueue released;
  return released;
}

}  // namespace

GpuHandle::~GpuHandle() {
  if (device != 0 && !queueGone) Released().names.push_back(static_cast<const GpuNames&>(*this));
}

std::vector<GpuNames> TakeReleasedGpuNames(std::uint64_t serial) {
  std::vector<GpuNames> taken;
  if (queueGone) return taken;
  auto& all = Released().names;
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
