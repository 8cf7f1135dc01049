#pragma once
// The codecs of the reflection table: how each field type is read from and written to JSON,
// the builder that a type's Reflect() fills, and FieldsOf for plain structs (settings assets,
// catalogue entries). Included by .cpp files only, so the JSON library stays out of the
// component headers.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Reflect.h"

namespace hop {


// "name" then the rest of a path: "mapas" + "[1].nota" = "mapas[1].nota".
std::string JoinPath(std::string_view name, std::string_view rest);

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
        ctx.at = JoinPath("[" + std::to_string(i) + "]", ctx.at);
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

// A value a document may leave out, told apart from a default.
template <class T>
struct FieldCodec<std::optional<T>> {
  static bool Read(const json& j, std::optional<T>& out, ReadContext& ctx, std::string& why) {
    return FieldCodec<T>::Read(j, out.emplace(), ctx, why);
  }
  static json Write(const std::optional<T>& v) { return v ? FieldCodec<T>::Write(*v) : json(); }
};

template <class T>
concept Codable = requires(const json& j, T& v, ReadContext& c, std::string& w) {
  FieldCodec<T>::Read(j, v, c, w);
};

// A plain struct reflected like a component, for settings assets and catalogue entries:
//
//   static void Reflect(hop::FieldsOf<MapaInfo>& f) { f.Field("nota", &MapaInfo::nota); }
//
// read from a JSON object whose absent fields keep their defaults. An unknown field, a wrong
// type, or a value the struct's `bool Validate(std::string& field, std::string& why) const`
// refuses, fails the read with the path of the field in ReadContext::at.
template <class S>
class FieldsOf {
 public:
  struct Entry {
    std::string name;
    std::function<bool(S&, const json&, ReadContext&, std::string&)> read;
    std::function<json(const S&)> write;
  };

  template <class M>
  requires Codable<M> FieldsOf& Field(std::string name, M S::*member) {
    entries_.push_back({std::move(name),
                        [member](S& s, const json& j, ReadContext& ctx, std::string& why) {
                          return FieldCodec<M>::Read(j, s.*member, ctx, why);
                        },
                        [member](const S& s) { return FieldCodec<M>::Write(s.*member); }});
    return *this;
  }

  [[nodiscard]] const Entry* Find(std::string_view name) const {
    for (const Entry& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

template <class S>
concept ReflectedStruct = requires(FieldsOf<S>& f) {
  S::Reflect(f);
};

// The one table of a struct's fields, built on first use.
template <ReflectedStruct S>
const FieldsOf<S>& FieldsOfType() {
  static const FieldsOf<S> fields = [] {
    FieldsOf<S> f;
    S::Reflect(f);
    return f;
  }();
  return fields;
}

template <ReflectedStruct S>
struct FieldCodec<S> {
  static bool Read(const json& j, S& out, ReadContext& ctx, std::string& why) {
    if (!j.is_object()) return why = "expected an object", false;
    const FieldsOf<S>& fields = FieldsOfType<S>();
    for (const auto& [key, value] : j.items()) {
      const auto* e = fields.Find(key);
      if (!e) {
        why = "unknown field";
        ctx.at = key;
        return false;
      }
      if (!e->read(out, value, ctx, why)) {
        ctx.at = JoinPath(key, ctx.at);
        return false;
      }
    }
    if constexpr (requires(const S& s, std::string& f, std::string& w) { s.Validate(f, w); }) {
      std::string field;
      if (!out.Validate(field, why)) {
        ctx.at = field;
        return false;
      }
    }
    return true;
  }
  static json Write(const S& s) {
    json j = json::object();
    for (const auto& e : FieldsOfType<S>().entries()) j[e.name] = e.write(s);
    return j;
  }
};

// Reads a whole data document (a settings or catalogue asset) into `out`, which keeps its
// values where the document is silent. On error, `error` is "PATH: why", PATH naming the entry
// and the field ("mapas[1].nota"); callers put the file in front, which makes the one error
// form of every data file: "file: object and field: why".
template <ReflectedStruct S>
bool ReadData(const json& doc, S& out, std::string& error) {
  ReadContext ctx;
  std::string why;
  S read = out;
  if (!FieldCodec<S>::Read(doc, read, ctx, why)) {
    error = ctx.at.empty() ? why : ctx.at + ": " + why;
    return false;
  }
  out = std::move(read);
  return true;
}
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

  // The fields of a reflected struct the component owns, as the component's own fields.
  template <class C, class S>
  requires std::is_base_of_v<C, T> && ReflectedStruct<S> TypeBuilder& Fields(S C::*member) {
    for (const auto& e : FieldsOfType<S>().entries())
      info_.fields.push_back(
          {e.name,
           [member, read = e.read](Component& c, const json& j, ReadContext& ctx,
                                   std::string& why) {
             return read(static_cast<T&>(c).*member, j, ctx, why);
           },
           [member, write = e.write](const Component& c) {
             return write(static_cast<const T&>(c).*member);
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
template <class T>
bool Reflection::Register(std::string name) {
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
  if constexpr (std::is_base_of_v<Behaviour, T>)
    TypeBuilder<T>(info).Field("enabled", &Behaviour::enabled);
  if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
    TypeBuilder<T> b(info);
    T::Reflect(b);
  }
  Add(std::move(info));
  return true;
}

// Here, not in Reflect.h: a .cpp that registers a type without the codecs fails to compile
// instead of failing to link.
#define HOP_COMPONENT_NAMED(Type, Name) \
  static const bool HOP_CONCAT(hop_registered_, __LINE__) = ::hop::Reflection::Register<Type>(Name);
#define HOP_COMPONENT(Type) HOP_COMPONENT_NAMED(Type, #Type)

}  // namespace hop
