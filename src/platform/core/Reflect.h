#pragma once
// The reflection table. Each component type declares once, in its .cpp:
//
//   HOP_COMPONENT(PlatBasic)
//   void PlatBasic::Reflect(hop::TypeBuilder<PlatBasic>& t) {
//     t.Field("velocidade", &PlatBasic::velocidade);
//     t.Method("Liga", &PlatBasic::Liga);
//     t.Event("onChega", &PlatBasic::onChega);
//   }
//
// The same table drives the scene loader, event bindings, the automation script and the
// state dump. Field values travel as JSON; numbers must be finite.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace hop {

using json = nlohmann::json;

// What the loader knows while reading one object's fields. References to other objects are
// resolved after every object of the file exists.
struct ReadContext {
  std::function<GameObject*(const std::string& path)> resolve;
  std::vector<std::function<bool(std::string& why)>> fixups;
};

// Names of an enum's values, in order from 0: HOP_ENUM(Controle::Estado, pronto, correndo).
template <class E>
struct EnumTraits;

std::vector<std::string> SplitEnumNames(std::string_view list);

#define HOP_ENUM(Type, ...)                                                              \
  template <>                                                                            \
  struct hop::EnumTraits<Type> {                                                         \
    static const std::vector<std::string>& Names() {                                     \
      static const std::vector<std::string> names = ::hop::SplitEnumNames(#__VA_ARGS__); \
      return names;                                                                      \
    }                                                                                    \
  };

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires {
  EnumTraits<E>::Names();
};

// A template asset (a JSON object tree under assets/) named by its path.
struct TemplateRef {
  std::string path;
  [[nodiscard]] bool empty() const { return path.empty(); }
};

template <class T>
struct FieldCodec;

bool ReadNumber(const json& j, double& out, std::string& why);
bool ReadVec(const json& j, float* out, int n, std::string& why);
bool CheckAssetPath(const std::string& path, std::string& why);

// Whether `d` converts to T without leaving its range (NaN never does).
template <class T>
constexpr bool InRange(double d) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    // L::max() + 1 is a power of two, exact as a double, unlike L::max() for 64 bits.
    constexpr double above = 2.0 * static_cast<double>(T{1} << (L::digits - 1));
    return d >= static_cast<double>(L::lowest()) && d < above;
  } else {
    return d >= static_cast<double>(L::lowest()) && d <= static_cast<double>(L::max());
  }
}

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
  static bool Read(const json& j, T& out, ReadContext&, std::string& why) {
    double d;
    if (!ReadNumber(j, d, why)) return false;
    // Checked before the cast: a number the type cannot hold is refused, never wrapped.
    if (!InRange<T>(d)) return why = "the number is out of range", false;
    if constexpr (std::is_integral_v<T>) {
      if (d != std::trunc(d)) return why = "expected a whole number", false;
    }
    out = static_cast<T>(d);
    return true;
  }
  static json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<bool> {
  static bool Read(const json& j, bool& out, ReadContext&, std::string& why) {
    if (!j.is_boolean()) return why = "expected true or false", false;
    out = j.get<bool>();
    return true;
  }
  static json Write(bool v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const json& j, std::string& out, ReadContext&, std::string& why) {
    if (!j.is_string()) return why = "expected a string", false;
    out = j.get<std::string>();
    return true;
  }
  static json Write(const std::string& v) { return v; }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static bool Read(const json& j, V& out, ReadContext&, std::string& why) {
    return ReadVec(j, &out[0], N, why);
  }
  static json Write(const V& v) {
    json a = json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<quat> {
  static bool Read(const json& j, quat& out, ReadContext&, std::string& why) {
    vec3 e;
    if (!ReadVec(j, &e[0], 3, why)) return false;
    out = EulerDegrees(e);
    return true;
  }
  static json Write(const quat& q) {
    const vec3 e = ToEulerDegrees(q);
    return json::array({e.x, e.y, e.z});
  }
};

template <ReflectedEnum E>
struct FieldCodec<E> {
  static bool Read(const json& j, E& out, ReadContext&, std::string& why) {
    const auto& names = EnumTraits<E>::Names();
    if (j.is_string()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == j.get<std::string>()) return out = static_cast<E>(i), true;
      why = "unknown value '" + j.get<std::string>() + "'";
      return false;
    }
    if (j.is_number_integer() && j.get<long long>() >= 0 &&
        j.get<long long>() < static_cast<long long>(names.size()))
      return out = static_cast<E>(j.get<int>()), true;
    why = "expected one of the enum's names";
    return false;
  }
  static json Write(const E& v) {
    const auto& names = EnumTraits<E>::Names();
    const auto i = static_cast<size_t>(v);
    return i < names.size() ? json(names[i]) : json(static_cast<int>(v));
  }
};

template <>
struct FieldCodec<TemplateRef> {
  static bool Read(const json& j, TemplateRef& out, ReadContext&, std::string& why) {
    if (j.is_null()) return out.path.clear(), true;
    if (!j.is_string()) return why = "expected a template path", false;
    if (!CheckAssetPath(j.get<std::string>(), why)) return false;
    out.path = j.get<std::string>();
    return true;
  }
  static json Write(const TemplateRef& t) { return t.path; }
};

std::string ObjectPath(const GameObject* o);

template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(const json& j, Ref<T>& out, ReadContext& ctx, std::string& why) {
    if (j.is_null()) return out = nullptr, true;
    if (!j.is_string()) return why = "expected an object path", false;
    const std::string path = j.get<std::string>();
    ctx.fixups.push_back([&out, path, &ctx](std::string& err) {
      GameObject* o = ctx.resolve(path);
      if (!o) return err = "dangling reference '" + path + "'", false;
      if constexpr (std::is_same_v<T, GameObject>) {
        out = o;
      } else {
        T* c = o->GetComponent<T>();
        if (!c) return err = "'" + path + "' has no such component", false;
        out = c;
      }
      return true;
    });
    return true;
  }
  static json Write(const Ref<T>& r) {
    if (!r) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return ObjectPath(r.Get());
    else
      return ObjectPath(&r->gameObject());
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const json& j, std::vector<T>& out, ReadContext& ctx, std::string& why) {
    if (!j.is_array()) return why = "expected a list", false;
    out.clear();
    out.resize(j.size());  // sized first: reference fixups keep pointers into it
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<T>::Read(j[i], out[i], ctx, why)) {
        why = "item " + std::to_string(i) + ": " + why;
        return false;
      }
    }
    return true;
  }
  static json Write(const std::vector<T>& v) {
    json a = json::array();
    for (const T& x : v) a.push_back(FieldCodec<T>::Write(x));
    return a;
  }
};

template <class T>
concept Codable = requires(const json& j, T& v, ReadContext& c, std::string& w) {
  FieldCodec<T>::Read(j, v, c, w);
};

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const json&, ReadContext&, std::string&)> read;
  std::function<json(const Component&)> write;
};

struct MethodInfo {
  std::string name;
  MethodArg::Kind arg = MethodArg::Kind::none;
  std::function<void(Component&, const MethodArg&)> call;
};

struct EventInfo {
  std::string name;
  std::function<Event&(Component&)> get;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::vector<EventInfo> events;

  [[nodiscard]] const FieldInfo* FindField(std::string_view n) const;
  [[nodiscard]] const MethodInfo* FindMethod(std::string_view n) const;
  [[nodiscard]] const EventInfo* FindEvent(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class M>
  requires std::is_base_of_v<C, T> && Codable<M> TypeBuilder& Field(std::string name,
                                                                    M C::*member) {
    info_.fields.push_back(
        {std::move(name),
         [member](Component& c, const json& j, ReadContext& ctx, std::string& why) {
           return FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx, why);
         },
         [member](const Component& c) {
           return FieldCodec<M>::Write(static_cast<const T&>(c).*member);
         }});
    return *this;
  }

  template <class C>
  requires std::is_base_of_v<C, T> TypeBuilder& Event(std::string name, hop::Event C::*member) {
    info_.events.push_back({std::move(name), [member](Component& c) -> hop::Event& {
                              return static_cast<T&>(c).*member;
                            }});
    return *this;
  }

  template <class C, class R>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)()) {
    info_.methods.push_back({std::move(name), MethodArg::Kind::none,
                             [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MethodInfo m{std::move(name)};
    if constexpr (std::is_same_v<Arg, int>) {
      m.arg = MethodArg::Kind::integer;
      m.call = [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.i); };
    } else if constexpr (std::is_same_v<Arg, float>) {
      m.arg = MethodArg::Kind::real;
      m.call = [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.f); };
    } else if constexpr (std::is_same_v<Arg, bool>) {
      // Toggle handlers: an int argument, 0 is false.
      m.arg = MethodArg::Kind::integer;
      m.call = [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.i != 0); };
    } else {
      static_assert(std::is_same_v<Arg, std::string>,
                    "reflected methods take none, int, float or string");
      m.arg = MethodArg::Kind::text;
      m.call = [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.s); };
    }
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Reflection {
 public:
  template <class T>
  static bool Register(std::string name) {
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (std::is_base_of_v<Behaviour, T>)
      TypeBuilder<T>(info).Field("enabled", &Behaviour::enabled);
    if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
      TypeBuilder<T> b(info);
      T::Reflect(b);
    }
    Add(std::move(info));
    return true;
  }
  [[nodiscard]] static const TypeInfo* Find(std::string_view name);
  [[nodiscard]] static const TypeInfo* Of(const Component& c);
  [[nodiscard]] static std::vector<const TypeInfo*> All();
  // The component of the named type (or derived from it) on an object.
  [[nodiscard]] static Component* FindOn(const GameObject& o, std::string_view typeName);

 private:
  static void Add(TypeInfo info);
};

#define HOP_COMPONENT_NAMED(Type, Name) \
  static const bool HOP_CONCAT(hop_registered_, __LINE__) = ::hop::Reflection::Register<Type>(Name);
#define HOP_COMPONENT(Type) HOP_COMPONENT_NAMED(Type, #Type)

}  // namespace hop
