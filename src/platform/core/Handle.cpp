/*
 * Gives objects their slot in the shared table when they are constructed and takes it back when
 * they are destroyed, preferring freed slots to new ones.
 */
#include "platform/core/Handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "platform/core/Assert.h"

namespace hop {

void NullRefDereferenced(const char* type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type, nullptr, nullptr, &status);
  const std::string shown = status == 0 && name ? name : type;
  std::free(name);
  HOP_FATAL("a null Ref<{}> was dereferenced: test it first (if (ref) ...)", shown);
}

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
  // Bumped before the slot can be reused, so an old id stops matching: {3, 1} finds nothing once
  // slot 3 is at generation 2.
  ++s.generation;
  free_.push_back(id.index);
}

}  // namespace hop
