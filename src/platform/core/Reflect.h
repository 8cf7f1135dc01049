#pragma once
// The reflection table. Each component type declares once, in its .cpp (which includes
// "platform/core/ReflectCodecs.h"):
//
//   HOP_COMPONENT(PlatBasic)
//   void PlatBasic::Reflect(hop::TypeBuilder<PlatBasic>& t) {
//     t.Field("velocidade", &PlatBasic::velocidade);
//     t.Method("Liga", &PlatBasic::Liga);
//     t.Event("onChega", &PlatBasic::onChega);
//   }
//
// The same table drives the scene loader, event bindings, the automation script and the
// state dump, and reads every data file (settings and catalogues reflect plain structs the
// same way, see FieldsOf). Field values travel as JSON; numbers must be finite. This header
// is what a component's header needs; the JSON library and the codecs stay in
// ReflectCodecs.h, for the .cpp files that reflect a type or read data.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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
// `at` is the path of the value a read failed on ("mapas[1].nota"), built as the failure
// returns through the lists and structs that hold it.
struct ReadContext {
  std::function<GameObject*(const std::string& path)> resolve;
  std::vector<std::function<bool(std::string& why)>> fixups;
  std::string at;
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
template <class T>
class TypeBuilder;
template <class S>
class FieldsOf;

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
class Reflection {
 public:
  // Defined in ReflectCodecs.h, which HOP_COMPONENT needs.
  template <class T>
  static bool Register(std::string name);
  [[nodiscard]] static const TypeInfo* Find(std::string_view name);
  [[nodiscard]] static const TypeInfo* Of(const Component& c);
  [[nodiscard]] static std::vector<const TypeInfo*> All();
  // The component of the named type (or derived from it) on an object.
  [[nodiscard]] static Component* FindOn(const GameObject& o, std::string_view typeName);

 private:
  static void Add(TypeInfo info);
};

}  // namespace hop
