/*
 * Holds the registry of component types and uses it to turn names from data into fields, methods
 * and calls. Reflection::Add fills the registry; Find looks up by name and Of by the component's
 * runtime type. Event::Invoke joins the two: it finds the target's component by type name, finds
 * the method in its TypeInfo and calls it with the stored argument. The JSON readers report
 * failure by returning false with the reason in why.
 */
#include "platform/core/Reflect.h"

#include "platform/core/ReflectCodecs.h"

#include <cmath>
#include <map>
#include <typeindex>
#include <typeinfo>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace hop {
namespace {

// types owns the infos and both maps hold raw pointers to them, which stay valid because each info
// has its own heap allocation and nothing is removed.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::map<std::type_index, TypeInfo*> byType;
};

Registry& Types() {
  static Registry r;
  return r;
}

}  // namespace

// Drops blanks even inside a name, keeps empty entries between commas and ignores a trailing
// comma: "A, B,,C," gives A, B, an empty name and C.
std::vector<std::string> SplitEnumNames(std::string_view list) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : list) {
    if (ch == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (ch != ' ' && ch != '\t' && ch != '\n') {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// An index attaches without a dot: "a" with "[0]" gives "a[0]", with "b" it gives "a.b".
std::string JoinPath(std::string_view name, std::string_view rest) {
  std::string out(name);
  if (!rest.empty() && rest.front() != '[') out += '.';
  out += rest;
  return out;
}

bool ReadNumber(const json& j, double& out, std::string& why) {
  if (!j.is_number()) return why = "expected a number", false;
  out = j.get<double>();
  if (!std::isfinite(out)) return why = "the number is not finite", false;
  return true;
}

bool ReadVec(const json& j, float* out, int n, std::string& why) {
  if (!j.is_array() || static_cast<int>(j.size()) != n)
    return why = "expected " + std::to_string(n) + " numbers", false;
  for (int i = 0; i < n; ++i) {
    double d;
    if (!ReadNumber(j[i], d, why)) return false;
    // Tested before the cast, as converting a double outside float's range is undefined. Elements
    // before a failing one have already been written to out.
    if (!InRange<float>(d)) return why = "the number is out of range", false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool CheckAssetPath(const std::string& path, std::string& why) {
  if (Assets::IsSafePath(path)) return true;
  why = "path '" + path + "' leaves assets/";
  return false;
}

std::string ObjectPath(const GameObject* o) {
  return o ? o->path() : std::string();
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}
const EventInfo* TypeInfo::FindEvent(std::string_view n) const {
  for (auto& e : events)
    if (e.name == n) return &e;
  return nullptr;
}

void Reflection::Add(TypeInfo info) {
  Registry& r = Types();
  if (r.byName.count(info.name)) {
    LogError("component type '{}' registered twice", info.name);
    return;
  }
  auto p = std::make_unique<TypeInfo>(std::move(info));
  // info has been moved from, so the key comes from p.
  r.byName[p->name] = p.get();
  r.byType[p->type] = p.get();
  r.types.push_back(std::move(p));
}

const TypeInfo* Reflection::Find(std::string_view name) {
  auto& m = Types().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Reflection::Of(const Component& c) {
  if (c.typeInfo_) return c.typeInfo_;
  auto& m = Types().byType;
  auto it = m.find(std::type_index(typeid(c)));
  if (it == m.end()) return nullptr;  // not kept: the type may be registered later
  return c.typeInfo_ = it->second;
}

std::vector<const TypeInfo*> Reflection::All() {
  std::vector<const TypeInfo*> out;
  for (auto& t : Types().types) out.push_back(t.get());
  return out;
}

Component* Reflection::FindOn(const GameObject& o, std::string_view typeName) {
  // The name is looked up once; each component is then told by its type alone.
  const TypeInfo* wanted = Find(typeName);
  if (!wanted) return nullptr;
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    // Matches the exact type, unlike GetComponent, whose dynamic_cast also accepts derived types.
    if (std::type_index(typeid(*c)) == wanted->type) return c.get();
  }
  return nullptr;
}

void Event::Invoke() const {
  // Copies: a handler may rebind this event.
  const auto bindings_ = bindings;
  for (const Binding& b : bindings_) {
    GameObject* target = b.target.Get();
    if (!target) {
      LogWarningOnce("event:" + b.type + "." + b.method,
                     "event target gone for " + b.type + "." + b.method);
      continue;
    }
    Component* c = Reflection::FindOn(*target, b.type);
    const TypeInfo* t = c ? Reflection::Of(*c) : nullptr;
    const MethodInfo* m = t ? t->FindMethod(b.method) : nullptr;
    if (!m) {
      LogWarningOnce("event:" + target->name + b.type,
                     "'" + target->name + "' has no " + b.type + "." + b.method);
      continue;
    }
    m->call(*c, b.arg);
  }
  // Copied after the bindings ran, so a listener they added is called in this round, while one
  // added or removed by a listener counts from the next Invoke.
  const auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn();
}

}  // namespace hop
