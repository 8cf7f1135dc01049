/*
 * Runs an animator controller on its game object. SetController loads the controller, creates the
 * AnimatorCore that holds the playing state, and adds the controller's state hooks as components.
 * Each Animate call advances the core, publishes the state name, works out the root motion and
 * moves the object if asked, then hands the frame's events to the hooks and to methods named by
 * clip events. Everything rests on core_: while it is null, setters do nothing and getters return
 * defaults.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(Animator)

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed)
      .Field("state", &Animator::state)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
}

void Animator::Awake() {
  if (!controller.empty()) SetController(controller);
}

bool Animator::SetController(const std::string& path) {
  // The path is kept even if loading fails below. Awake passes this very field, so the assignment
  // may be to itself, which is harmless.
  controller = path;
  // Hooks are real components on the object, so those of the previous controller must be destroyed
  // or they would stay beside the new ones.
  for (const Ref<Component>& hook : ownedHooks_) {
    if (Component* c = hook.Get(); c && Engine::Exists()) Engine::Get().Destroy(*c);
  }
  ownedHooks_.clear();
  hooks_.clear();
  // The old core goes before the load, so a failed load leaves the animator idle instead of
  // playing the former controller.
  core_.reset();
  state.clear();
  std::shared_ptr<const AnimatorController> loaded = LoadAnimatorController(path);
  if (!loaded) {
    LogError("<ANIM> {}: Animator has no controller \"{}\"", gameObject().name, path);
    return false;
  }
  core_ = std::make_unique<AnimatorCore>(std::move(loaded));
  BuildHooks();
  return true;
}

void Animator::BuildHooks() {
  const AnimatorController& c = core_->controller();
  // One slot per state, in the controller's order, so that Dispatch can index by the event's state
  // number. States without hooks keep an empty slot.
  hooks_.resize(c.states.size());
  for (std::size_t s = 0; s < c.states.size(); ++s) {
    for (const StateHook& hook : c.states[s].hooks) {
      const std::string where =
          fmt::format("<ANIM> {}: state {}: hook {}", controller, c.states[s].name, hook.type);
      const TypeInfo* type = Reflection::Find(hook.type);
      if (!type || !type->create) {
        LogError("{}: no component type of that name", where);
        continue;
      }
      std::unique_ptr<Component> made = type->create();
      ReadContext context;
      // Any object name a hook's field asks for resolves to null here.
      context.resolve = [](const std::string&) -> GameObject* { return nullptr; };
      bool ok = true;
      const nlohmann::json none = nlohmann::json::object();
      const nlohmann::json& fields = hook.fields ? *hook.fields : none;
      for (auto it = fields.begin(); it != fields.end() && ok; ++it) {
        const FieldInfo* field = type->FindField(it.key());
        std::string why;
        if (!field) {
          why = "no such field";
        } else if (field->read(*made, it.value(), context, why)) {
          continue;
        }
        LogError("{}: field {}: {}", where, it.key(), why);
        ok = false;
      }
      // Fixups run once the fields are read; after the first failure the rest are skipped.
      for (auto& fixup : context.fixups) {
        std::string why;
        if (ok && !fixup(why)) {
          LogError("{}: {}", where, why);
          ok = false;
        }
      }
      // A rejected hook is still owned by made and is freed here; the remaining hooks are still
      // built.
      if (!ok) continue;
      // Added only after its fields are filled in, so the object never receives a half-read hook.
      Component& added = gameObject().AddComponent(std::move(made));
      hooks_[s].push_back(&added);
      ownedHooks_.push_back(&added);
    }
  }
}

bool Animator::Layer0(int layer, const char* call) const {
  if (layer == 0) return true;
  // The key holds only the call's name, so asking for layer 1 and later layer 2 through the same
  // call warns once.
  LogWarningOnce(fmt::format("anim-layer:{}", call),
                 fmt::format("<ANIM> Animator.{}({}): only layer 0 exists", call, layer));
  return false;
}

void Animator::SetFloat(const std::string& name, float value) {
  // Without a core the value is dropped, not remembered, so parameters must be set after the
  // controller has loaded. The same holds for the other setters.
  if (core_) core_->SetFloat(name, value);
}
void Animator::SetInt(const std::string& name, int value) {
  if (core_) core_->SetInt(name, value);
}
void Animator::SetBool(const std::string& name, bool value) {
  if (core_) core_->SetBool(name, value);
}
void Animator::SetTrigger(const std::string& name) {
  if (core_) core_->SetTrigger(name);
}
void Animator::ResetTrigger(const std::string& name) {
  if (core_) core_->ResetTrigger(name);
}
float Animator::GetFloat(const std::string& name) const {
  return core_ ? core_->GetFloat(name) : 0.0f;
}
int Animator::GetInt(const std::string& name) const {
  return core_ ? core_->GetInt(name) : 0;
}
bool Animator::GetBool(const std::string& name) const {
  return core_ && core_->GetBool(name);
}

void Animator::Play(const std::string& stateName) {
  PlayAt(stateName, 0.0f);
}

void Animator::PlayAt(const std::string& stateName, float normalizedTime) {
  if (core_) core_->Play(stateName, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float duration, float normalizedTime) {
  if (core_) core_->CrossFade(stateName, duration, normalizedTime);
}

bool Animator::IsInTransition(int layer) const {
  return Layer0(layer, "IsInTransition") && core_ && core_->IsInTransition();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!Layer0(layer, "GetCurrentAnimatorStateInfo") || !core_) return {};
  return core_->CurrentState();
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!Layer0(layer, "GetNextAnimatorStateInfo") || !core_) return {};
  return core_->NextState();
}

const Pose& Animator::pose() const {
  // Static, so the returned reference stays valid when there is no core.
  static const Pose rest;
  return core_ ? core_->pose() : rest;
}

JointPose Animator::BonesInWorld() const {
  const Transform& t = transform();
  return skeleton_.Solve(pose(), {t.position(), t.rotation()}, t.lossyScale().y);
}

void Animator::Animate(float dt) {
  if (!core_) return;
  // A negative speed counts as 0: the core is still updated, but with no time passing.
  core_->Update(dt * std::max(speed, 0.0f));
  state = core_->CurrentState().name;

  Transform& t = transform();
  const float scale = t.lossyScale().y;
  const RootMotion& motion = core_->rootMotion();
  // Root motion is in the object's own axes and unscaled. A step of (0, 0, 0.1) at scale 2 on an
  // object turned 90 degrees about y becomes (0.2, 0, 0) in the world. It is recorded even when
  // applyRootMotion is off.
  deltaPosition_ = t.rotation() * (motion.position * scale);
  deltaRotation_ = glm::angleAxis(glm::radians(motion.yaw), vec3(0, 1, 0));
  const RootMotion& applied = core_->appliedRootMotion();
  if (applyRootMotion && (applied.position != vec3(0.0f) || applied.yaw != 0.0f)) {
    // Both arguments are computed from the old rotation, so the step follows the heading before
    // the turn. The yaw multiplies from the left, which turns the object about the world's up
    // axis.
    t.SetPositionAndRotation(
        t.position() + t.rotation() * (applied.position * scale),
        glm::angleAxis(glm::radians(applied.yaw), vec3(0, 1, 0)) * t.rotation());
  }

  // A hook may load another controller: work from a copy of the frame's events.
  const std::vector<AnimatorEvent> events = core_->events();
  // Sent last, so that hooks and clip methods see this frame's state name and position.
  for (const AnimatorEvent& e : events) Dispatch(e);
}

void Animator::Dispatch(const AnimatorEvent& event) {
  if (event.kind == AnimatorEvent::Kind::clip) {
    CallClipEvent(event);
    return;
  }
  // An earlier hook in the same frame may have loaded a controller with fewer states, so the index
  // is checked against the current table.
  if (event.info.state < 0 || static_cast<std::size_t>(event.info.state) >= hooks_.size()) return;
  // Copied because a hook may call SetController, which clears hooks_ during this loop.
  const std::vector<Ref<Component>> hooks = hooks_[static_cast<std::size_t>(event.info.state)];
  for (const Ref<Component>& hook : hooks) {
    Component* c = hook.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    switch (event.kind) {
      case AnimatorEvent::Kind::stateEnter:
        c->OnStateEnter(*this, event.info);
        break;
      case AnimatorEvent::Kind::stateUpdate:
        c->OnStateUpdate(*this, event.info);
        break;
      case AnimatorEvent::Kind::stateExit:
        c->OnStateExit(*this, event.info);
        break;
      case AnimatorEvent::Kind::clip:
        break;
    }
  }
}

void Animator::CallClipEvent(const AnimatorEvent& event) {
  const std::string& name = event.clip->name;
  bool taken = false;
  const auto& components = gameObject().components();
  // Walks by index and reads the size again each time, since a called method may add components
  // and invalidate iterators.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    const TypeInfo* type = Reflection::Of(*c);
    const MethodInfo* method = type ? type->FindMethod(name) : nullptr;
    // Only methods without an argument can take a clip event; one of the same name with an
    // argument does not count as taking it.
    if (!method || method->arg != MethodArg::Kind::none) continue;
    method->call(*c, MethodArg{});
    // The loop goes on after a match, so several components can receive the same event.
    taken = true;
  }
  if (!taken) {
    // Once per controller and event: a crowd of runners shares one controller.
    LogWarningOnce(fmt::format("anim-event:{}:{}", controller, name),
                   fmt::format("<ANIM> {}: no component takes the clip event {} of state {}",
                               gameObject().name, name, event.info.name));
  }
}

}  // namespace hop
