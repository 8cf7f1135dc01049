#pragma once
// A behaviour that records its engine calls into a shared list, for order tests.
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace hop::test {

struct CallLog {
  std::vector<std::string> calls;
  void Add(const std::string& who, const char* what) { calls.push_back(who + "." + what); }
  [[nodiscard]] std::vector<std::string> Only(const std::string& what) const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.ends_with("." + what)) out.push_back(c);
    return out;
  }
};

class Recorder : public Behaviour {
 public:
  CallLog* log = nullptr;
  std::string who;
  void Awake() override { log->Add(who, "Awake"); }
  void OnEnable() override { log->Add(who, "OnEnable"); }
  void Start() override { log->Add(who, "Start"); }
  void FixedUpdate() override { log->Add(who, "FixedUpdate"); }
  void Update() override { log->Add(who, "Update"); }
  void LateUpdate() override { log->Add(who, "LateUpdate"); }
  void OnDisable() override { log->Add(who, "OnDisable"); }
  void OnDestroy() override { log->Add(who, "OnDestroy"); }
};

// Adds a recorder after setting it up, so Awake already has its log.
inline Recorder& AddRecorder(GameObject& o, CallLog& log, std::string who) {
  auto r = MakeComponent<Recorder>();
  r->log = &log;
  r->who = std::move(who);
  return static_cast<Recorder&>(o.AddComponent(std::move(r)));
}

}  // namespace hop::test
