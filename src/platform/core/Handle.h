#pragma once
// Generation-checked handles. Every GameObject and Component owns a slot in one table; a
// handle remembers the slot and its generation, so after a destroy it reads as null instead
// of dangling.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#define HOP_CONCAT_(a, b) a##b
#define HOP_CONCAT(a, b) HOP_CONCAT_(a, b)

namespace hop {

class Object;

// Aborts with a message naming the type: a null Ref was dereferenced (test it first).
[[noreturn]] void NullRefDereferenced(const char* type);

struct ObjectId {
  uint32_t index = 0;  // 0 is never used: a default id is null
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

class ObjectTable {
 public:
  static ObjectTable& Instance();
  ObjectId Add(Object* object);
  void Remove(ObjectId id);
  [[nodiscard]] Object* Find(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{1};
  std::vector<uint32_t> free_;
};

// Base of everything a handle can point to.
class Object {
 public:
  Object() : id_(ObjectTable::Instance().Add(this)) {}
  virtual ~Object() { ObjectTable::Instance().Remove(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  [[nodiscard]] ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

// A reference that reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  [[nodiscard]] T* Get() const { return static_cast<T*>(ObjectTable::Instance().Find(id_)); }
  // A null (or destroyed) target fails loudly here, not somewhere later: test the Ref first.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  [[nodiscard]] ObjectId id() const { return id_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  T* Checked() const {
    T* t = Get();
    if (!t) NullRefDereferenced(typeid(T).name());
    return t;
  }
  ObjectId id_;
};

}  // namespace hop
