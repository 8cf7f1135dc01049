/*
 * Hash table with linear probing: lookups and inserts start at Home and step one slot at a time,
 * wrapping with a mask that needs a power-of-two size.
 */
#include "platform/physics/PairTable.h"

#include <algorithm>

namespace hop::physics {

size_t PairTable::Home(const PairKey& k) const {
  const uint64_t h = (k.a * 0x9E3779B97F4A7C15ull) ^ (k.b * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>(h ^ (h >> 29)) & (slots_.size() - 1);
}

PairState* PairTable::Find(const PairKey& k) {
  if (slots_.empty()) return nullptr;
  for (size_t i = Home(k);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.key.a == 0) return nullptr;
    if (s.key == k) return &s.state;
  }
}

// Makes no duplicate check, so the key must be absent. Growing replaces the slots, and pointers
// from Find then go stale.
void PairTable::Insert(const PairKey& k, const PairState& st) {
  // With 64 slots the 33rd entry doubles the table (33 * 2 > 64). The empty slots are what end a
  // probe.
  if ((count_ + 1) * 2 > slots_.size()) {  // at most half full
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    count_ = 0;
    for (Slot& e : old)
      if (e.key.a != 0) Insert(e.key, e.state);
  }
  size_t i = Home(k);
  while (slots_[i].key.a != 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{k, st};
  ++count_;
}

}  // namespace hop::physics
