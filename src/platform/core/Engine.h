#pragma once
// The engine: owns the scene's objects and runs frames in this order:
//   1. systems' BeginFrame, then Start for components that have not started yet
//   2. fixed steps, as many as the accumulated scaled time allows; each step:
//        FixedUpdate → routines waiting for the fixed step → systems' FixedStep (physics
//        steps, then delivers collision and trigger calls)
//   3. Update → routines waiting on time or the next frame
//   4. systems' Animate → LateUpdate → systems' Render → routines waiting for the end of frame
//   5. deferred destruction, then a requested scene load
// Nothing changes the object list while it is walked: objects created during a walk are
// called from the next walk on; destruction waits for step 5.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace hop {

struct TemplateRef;

// A subsystem the engine drives at fixed points of the frame (physics, animation, render).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // At the start of each frame, before any behaviour runs (the UI claims presses here).
  virtual void BeginFrame() {}
  virtual void FixedStep(float dt) { (void)dt; }
  virtual void Animate(float dt) { (void)dt; }
  virtual void Render() {}
  // Before the objects of the old scene are destroyed.
  virtual void OnSceneUnload() {}
};

struct SystemRegistration {
  std::type_index type;
  int order;  // lower runs first at each point
  std::function<std::unique_ptr<EngineSystem>()> create;
};
bool RegisterSystem(SystemRegistration r);

#define HOP_SYSTEM(Type, order)                                                \
  static const bool HOP_CONCAT(hop_system_, __LINE__) = ::hop::RegisterSystem( \
      {typeid(Type), order,                                                    \
       [] { return std::unique_ptr<::hop::EngineSystem>(std::make_unique<Type>()); }});

struct EngineOptions {
  bool headless = true;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine (one at a time); aborts with a message when there is none.
  [[nodiscard]] static Engine& Get();
  [[nodiscard]] static bool Exists();
  [[nodiscard]] bool headless() const { return options_.headless; }

  // The system of type T (or derived from it), null when there is none. Hooks ask every frame,
  // so each type's answer is kept once the engine's systems are all made, until they go.
  template <class T>
  [[nodiscard]] T* System() const {
    if (!systemsSettled_) return FindSystem<T>();
    const size_t slot = SystemSlot<T>();
    if (slot >= systemLookups_.size()) systemLookups_.resize(slot + 1);
    SystemLookup& lookup = systemLookups_[slot];
    if (!lookup.done) lookup = {true, FindSystem<T>()};
    return static_cast<T*>(lookup.system);
  }

  // What the running game keeps beside its objects, one value of each type, made on first use
  // and dropped with the engine: a library above the engine keeps its state here (the input,
  // the texts, the catalogues) rather than in a global, so that each engine starts fresh.
  template <class T>
  [[nodiscard]] T& Context() {
    std::unique_ptr<ContextPart>& part = context_[std::type_index(typeid(T))];
    if (!part) part = std::make_unique<ContextOf<T>>();
    return static_cast<ContextOf<T>&>(*part).value;
  }
  // The routines of this engine's behaviours.
  [[nodiscard]] RoutineScheduler& routines() { return routines_; }

  // Runs one frame of `realDelta` seconds.
  void Frame(float realDelta);
  // Runs frames of 1/fps seconds.
  void RunFrames(int count, float fps = 60);

  // Objects. A new object is active; its components awake as they are added.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Destroyed at the end of the frame, with its children.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Copies a template tree into the scene: awake and enabled at once, started before its
  // first frame. Null (and a logged reason) when the template cannot be loaded.
  GameObject* Instantiate(const TemplateRef& tmpl, vec3 position, quat rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
  void DontDestroyOnLoad(GameObject& object);

  // Live objects in scene order (creation order), active or not.
  [[nodiscard]] std::vector<GameObject*> Objects() const;
  [[nodiscard]] GameObject* Find(std::string_view path) const;
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  [[nodiscard]] std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // Components on active objects, in scene order.
  // Each walks only the components of that type (T may be an interface a component
  // implements): a list kept per type, made again by one scan of the scene after objects or
  // components came or went.
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : ComponentsOf<T>())
      if (Found(*c, includeInactive)) return dynamic_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : ComponentsOf<T>())
      if (Found(*c, includeInactive)) out.push_back(dynamic_cast<T*>(c));
    return out;
  }

  // Scenes. The build list is assets/scenes/build.json.
  bool LoadBuild(const std::string& path = "scenes/build.json");
  [[nodiscard]] int sceneCount() const { return static_cast<int>(build_.size()); }
  [[nodiscard]] int activeSceneIndex() const { return sceneIndex_; }
  [[nodiscard]] const std::string& activeSceneFile() const { return sceneFile_; }
  // Scene files loaded whole so far (LoadSceneNow, LoadSceneFile, a requested load): a
  // behaviour that survives loads compares it with the count it saw to notice a new scene.
  [[nodiscard]] int scenesLoaded() const { return scenesLoaded_; }
  // Takes effect at the end of the frame. Out-of-range indices are refused and logged. The
  // form for game code: handlers and routines run inside a frame.
  void LoadScene(int buildIndex);
  // Loads now, between frames only (start-up, tools, tests): unloads the current scene first.
  // False, logged, and the scene left empty when the file is refused. Called inside a frame
  // (from any hook, routine or system, or from a hook of a scene being loaded) it is a
  // programmer error (HOP_ASSERT): when not fatal, LoadSceneNow is deferred as LoadScene and
  // LoadSceneFile refused, both returning false.
  bool LoadSceneNow(int buildIndex);
  bool LoadSceneFile(const std::string& path, int buildIndex = -1);
  // Adds the objects of an in-memory scene document; `file` names it in messages.
  bool LoadSceneJson(const std::string& text, const std::string& file = "inline");
  [[nodiscard]] const std::string& lastError() const { return lastError_; }

  // Runs after each frame (the automation script waits on this).
  std::function<void()> afterFrame;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend class SceneLoader;

  template <class T>
  [[nodiscard]] T* FindSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  // A small number per system type asked for, the same in every engine.
  static size_t NewSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NewSystemSlot();
    return slot;
  }
  struct SystemLookup {
    bool done = false;
    EngineSystem* system = nullptr;
  };

  GameObject& NewObject(std::string name, Transform* parent);
  void Awaken(GameObject& root);
  void AwakeComponent(Component& c);
  void SetActiveRecursive(GameObject& o, bool parentActive);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void StartPending();
  // A per-step or per-frame pass: calls its hook on the started, active and enabled components
  // of its list (those whose type overrides the hook), in scene order.
  template <class Fn>
  void RunPass(const std::vector<Component*>& list, Fn&& fn);
  void RefreshPasses();
  void FlushDestroyed();
  void DestroyNow(GameObject& o);
  void UnloadScene();
  void FixedStep();
  // Every change to the objects or their components goes through here: it renews the walk and
  // the lists by type, which hold raw pointers.
  void MarkObjectsChanged() {
    objectsChanged_ = true;
    ++objectsGeneration_;
  }
  [[nodiscard]] static bool Found(const Component& c, bool includeInactive);
  // The scene's components of type T (and types derived from it) in scene order, destroyed
  // and inactive ones too.
  template <class T>
  [[nodiscard]] const std::vector<Component*>& ComponentsOf() const {
    TypeList& list = byType_[std::type_index(typeid(T))];
    if (list.generation != objectsGeneration_) {
      list.items.clear();
      for (auto& o : objects_)
        for (auto& c : o->components_)
          if (dynamic_cast<T*>(c.get())) list.items.push_back(c.get());
      list.generation = objectsGeneration_;
    }
    return list.items;
  }

  struct ContextPart {
    virtual ~ContextPart() = default;
  };
  template <class T>
  struct ContextOf final : ContextPart {
    T value;
  };

  // First, so that it goes last: behaviours read it until they are destroyed.
  std::unordered_map<std::type_index, std::unique_ptr<ContextPart>> context_;
  EngineOptions options_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  bool systemsSettled_ = false;  // all made and none gone: System keeps its answers
  mutable std::vector<SystemLookup> systemLookups_;  // by SystemSlot
  std::vector<std::unique_ptr<GameObject>> objects_;
  // Per pass, the components that override its hook, made again by one scan of the scene at
  // the first pass after objects or components came or went (never while a pass runs).
  struct Passes {
    std::vector<Component*> fixedUpdate, update, lateUpdate;
  } passes_;
  int passesRunning_ = 0;
  bool objectsChanged_ = true;
  std::uint64_t objectsGeneration_ = 1;
  struct TypeList {
    std::uint64_t generation = 0;
    std::vector<Component*> items;
  };
  mutable std::unordered_map<std::type_index, TypeList> byType_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  // An object was marked destroyed since the last sweep of objects_: most frames have none, and
  // the sweep reads every object.
  bool destroyedSinceSweep_ = false;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<std::string> build_;
  int sceneIndex_ = -1;
  std::string sceneFile_;
  int requestedScene_ = -1;
  int walking_ = 0;  // walks in progress: no scene may be unloaded while above 0
  int scenesLoaded_ = 0;
  std::string lastError_;
};

// Shorthands for game code.
inline void Destroy(GameObject& o) {
  Engine::Get().Destroy(o);
}
inline void Destroy(Component& c) {
  Engine::Get().Destroy(c);
}
template <class T>
[[nodiscard]] T* FindObjectOfType() {
  return Engine::Get().FindObjectOfType<T>();
}
template <class T>
[[nodiscard]] std::vector<T*> FindObjectsOfType() {
  return Engine::Get().FindObjectsOfType<T>();
}

}  // namespace hop
