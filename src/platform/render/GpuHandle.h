#pragma once
// The GPU copy of a CPU-side resource (texture, mesh). The render device fills it on first use
// and owns the names in it; when the resource dies the names are queued, and the device that
// made them deletes them at its next frame. A device trusts only handles carrying its own
// serial, so a handle made by an earlier device (or by none) is simply made again.
#include <cstdint>
#include <vector>

namespace hop {

enum class GpuKind { texture, mesh, renderTarget };

struct GpuNames {
  GpuKind kind = GpuKind::texture;
  std::uint32_t names[4] = {0, 0, 0, 0};
  std::uint64_t device = 0;  // serial of the device that made the names, 0 for none
};

struct GpuHandle : GpuNames {
  std::uint64_t version = 0;  // resource version the names hold

  explicit GpuHandle(GpuKind k) { kind = k; }
  GpuHandle(const GpuHandle&) = delete;
  GpuHandle& operator=(const GpuHandle&) = delete;
  ~GpuHandle();
};

// Moves out the queued names made by device `serial`; the rest stay queued.
[[nodiscard]] std::vector<GpuNames> TakeReleasedGpuNames(std::uint64_t serial);
// Drops every queued name of `serial` (its context is gone, and the names with it).
void ForgetGpuNames(std::uint64_t serial);

}  // namespace hop
