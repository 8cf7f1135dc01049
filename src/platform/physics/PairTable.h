#pragma once
// The Space's table of the collider pairs in touch, by collider ids: what began a contact or
// entered a trigger in an earlier step, so that the next steps report stay, exit or nothing.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace hop::physics {

struct PairKey {
  uint64_t a, b;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairState {
  int seenStep = 0;
  int firstStep = 0;
  bool trigger = false;
};
// Open addressing: every contact pair is looked up once per substep, so this stays flat.
class PairTable {
 public:
  struct Slot {
    PairKey key{0, 0};  // a == 0: empty (ids start at 1)
    PairState state;
  };
  [[nodiscard]] PairState* Find(const PairKey& k);
  void Insert(const PairKey& k, const PairState& st);
  // Keeps the entries for which keep(key, state) is true; rebuilt only when some go.
  template <class Keep>
  void Retain(Keep&& keep) {
    constexpr int kDropped = std::numeric_limits<int>::min();
    size_t dropped = 0;
    for (Slot& e : slots_)
      if (e.key.a != 0 && !keep(e.key, e.state)) e.state.seenStep = kDropped, ++dropped;
    if (dropped == 0) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size(), Slot{});
    count_ = 0;
    for (Slot& e : old)
      if (e.key.a != 0 && e.state.seenStep != kDropped) Insert(e.key, e.state);
  }

 private:
  [[nodiscard]] size_t Home(const PairKey& k) const;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace hop::physics
