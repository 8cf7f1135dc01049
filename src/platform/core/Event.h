#pragma once
// An event a component raises: bindings loaded from data ("call Menus.BotaoPausa on object X
// with argument 2") plus listeners added in code. Invoking calls the bindings in order, then
// the listeners.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace hop {

class GameObject;

// The argument of a reflected method: none, one int, one float or one string.
struct MethodArg {
  enum class Kind { none, integer, real, text } kind = Kind::none;
  int i = 0;
  float f = 0;
  std::string s;
};

class Event {
 public:
  struct Binding {
    Ref<GameObject> target;
    std::string type;    // component type name on the target
    std::string method;  // reflected method of that type
    MethodArg arg;
  };

  std::vector<Binding> bindings;

  // A listener added in code; the id it returns takes that one listener off again.
  using ListenerId = int;
  ListenerId AddListener(std::function<void()> fn) {
    listeners_.push_back({++ultimoId_, std::move(fn)});
    return ultimoId_;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke() const;
  [[nodiscard]] bool empty() const { return bindings.empty() && listeners_.empty(); }

 private:
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId ultimoId_ = 0;
};

}  // namespace hop
