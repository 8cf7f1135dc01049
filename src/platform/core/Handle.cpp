#include "platform/core/Handle.h"

namespace hop {

ObjectTable& ObjectTable::Instance() {
  static ObjectTable table;
  return table;
}

ObjectId ObjectTable::Add(Object* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
  if (Find(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.object = nullptr;
  ++s.generation;
  free_.push_back(id.index);
}

}  // namespace hop
