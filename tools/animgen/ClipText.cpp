/*
 * Writes a clip's JSON as text with its own layout: Write recurses through the tree, puts whatever
 * Flat accepts on one line and breaks the rest into indented members. Rank decides the order of
 * object members, so output does not follow the library's own key order.
 */
#include "ClipText.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace hop::animgen {

namespace {

// Members in reading order: what the clip is, then its curves, bones head to toe.
int Rank(const std::string& key) {
  // Position in this list is the rank. Bones follow from 100 in skeleton order, and an unknown key
  // gets 1000 and goes last.
  static const char* const kOrder[] = {"name",       "length",     "loop",  "events", "time",
                                       "rootMotion", "rootOffset", "bones", "times",  "euler",
                                       "values",     "position",   "yaw"};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (key == kOrder[i]) return i;
  const int bone = Skeleton::FindBone(key);
  return bone >= 0 ? 100 + bone : 1000;
}

// Accepts plain values and arrays nested at most two deep: [[1,2,3],[4,5,6]] stays on one line,
// while an object inside or a third level forces a break.
bool Flat(const nlohmann::json& j) {
  if (!j.is_array()) return !j.is_object();
  for (const auto& e : j) {
    if (e.is_object()) return false;
    if (e.is_array()) {
      for (const auto& x : e)
        if (x.is_structured()) return false;
    }
  }
  return true;
}

void Write(const nlohmann::json& j, int indent, std::string& out) {
  if (Flat(j)) {
    std::string line = j.dump();
    // dump() writes [1,2,3]; a space after each comma reads better.
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      if (line[i] == ',') out += ' ';
    }
    return;
  }
  const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  const bool object = j.is_object();
  out += object ? "{\n" : "[\n";
  // Holds pointers into j, not copies, so sorting is cheap; j must outlive this call.
  std::vector<std::pair<std::string, const nlohmann::json*>> members;
  for (auto it = j.begin(); it != j.end(); ++it) {
    members.emplace_back(object ? it.key() : std::string(), &*it);
  }
  if (object) {
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return Rank(a.first) < Rank(b.first); });
  }
  bool first = true;
  for (const auto& [key, value] : members) {
    if (!first) out += ",\n";
    first = false;
    out += pad;
    // Dumping the key as JSON adds its quotes and any escapes.
    if (object) out += nlohmann::json(key).dump() + ": ";
    Write(*value, indent + 2, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (object ? "}" : "]");
}

}  // namespace

std::string ClipText(const Clip& clip) {
  std::string out;
  Write(clip.ToJson(), 0, out);
  out += "\n";
  return out;
}

}  // namespace hop::animgen
