#pragma once
// Reads clip and controller JSON while keeping the path of the field being read, so that a
// bad file is reported as "file: field: what is wrong". Internal to the anim library.
#include <cstddef>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hop::anim_detail {

// Thrown by Reader on bad data; the loaders catch it and log it with the file name.
struct DataError : std::runtime_error {
  DataError(std::string fieldPath, const std::string& message)
      : std::runtime_error(message), field(std::move(fieldPath)) {}
  std::string field;
};

class Reader {
 public:
  Reader(const nlohmann::json& node, std::string path) : node_(&node), path_(std::move(path)) {}

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const nlohmann::json& json() const { return *node_; }

  [[nodiscard]] bool Has(std::string_view key) const;
  [[nodiscard]] Reader Get(std::string_view key) const;  // required member of an object
  [[nodiscard]] Reader At(std::size_t index) const;      // element of an array
  [[nodiscard]] std::size_t ArraySize() const;           // fails unless an array
  void RequireObject() const;
  // Fails on any member not in the list: a misspelt field must not pass silently.
  void AllowOnly(std::initializer_list<std::string_view> keys) const;

  [[nodiscard]] float Number() const;
  [[nodiscard]] int Int() const;
  [[nodiscard]] bool Bool() const;
  [[nodiscard]] std::string String() const;
  [[nodiscard]] glm::vec3 Vec3() const;

  // Optional members with a default.
  [[nodiscard]] float Number(std::string_view key, float fallback) const;
  [[nodiscard]] bool Bool(std::string_view key, bool fallback) const;

  [[noreturn]] void Fail(const std::string& message) const;

 private:
  const nlohmann::json* node_;
  std::string path_;
};

// Logs a load failure in the one form every anim loader uses.
void LogDataError(std::string_view file, const DataError& error);

}  // namespace hop::anim_detail
