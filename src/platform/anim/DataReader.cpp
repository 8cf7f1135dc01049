/*
 * Each step down the JSON, by Get or At, makes a new Reader that points at the child node and
 * carries the longer path. A value of the wrong type throws DataError with that path, so a loader
 * needs one catch and no check after each read. Readers only point at the document, which must
 * outlive them.
 */
#include "platform/anim/DataReader.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace hop::anim_detail {

namespace {
// An empty path is the top of the file, so a key there stands alone: "a", not ".a". Below it, "a"
// and "b" give "a.b".
std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
}  // namespace

bool Reader::Has(std::string_view key) const {
  return node_->is_object() && node_->contains(key);
}

Reader Reader::Get(std::string_view key) const {
  RequireObject();
  auto it = node_->find(key);
  // The error names the missing member itself, not the object it belongs in.
  if (it == node_->end()) throw DataError(Join(path_, key), "missing");
  return Reader(*it, Join(path_, key));
}

// The index is not checked here: the caller keeps it below ArraySize(), as indexing a const array
// past its end is undefined.
Reader Reader::At(std::size_t index) const {
  return Reader((*node_)[index], path_ + "[" + std::to_string(index) + "]");
}

std::size_t Reader::ArraySize() const {
  if (!node_->is_array()) Fail("expected an array");
  return node_->size();
}

void Reader::RequireObject() const {
  if (!node_->is_object()) Fail("expected an object");
}

void Reader::AllowOnly(std::initializer_list<std::string_view> keys) const {
  RequireObject();
  for (auto it = node_->begin(); it != node_->end(); ++it) {
    if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
      throw DataError(Join(path_, it.key()), "unknown field");
    }
  }
}

float Reader::Number() const {
  if (!node_->is_number()) Fail("expected a number");
  const double v = node_->get<double>();
  if (!std::isfinite(v)) Fail("expected a finite number");
  return static_cast<float>(v);
}

int Reader::Int() const {
  if (!node_->is_number_integer()) Fail("expected an integer");
  return node_->get<int>();
}

bool Reader::Bool() const {
  if (!node_->is_boolean()) Fail("expected true or false");
  return node_->get<bool>();
}

std::string Reader::String() const {
  if (!node_->is_string()) Fail("expected a string");
  return node_->get<std::string>();
}

glm::vec3 Reader::Vec3() const {
  if (!node_->is_array() || node_->size() != 3) Fail("expected [x, y, z]");
  return {At(0).Number(), At(1).Number(), At(2).Number()};
}

// The fallback stands in only for a missing member; one of the wrong type, null included, still
// throws.
float Reader::Number(std::string_view key, float fallback) const {
  return Has(key) ? Get(key).Number() : fallback;
}

bool Reader::Bool(std::string_view key, bool fallback) const {
  return Has(key) ? Get(key).Bool() : fallback;
}

void Reader::Fail(const std::string& message) const {
  throw DataError(path_, message);
}

void LogDataError(std::string_view file, const DataError& error) {
  LogError("<ANIM> {}: {}: {}", file, error.field.empty() ? "(top)" : error.field, error.what());
}

}  // namespace hop::anim_detail
