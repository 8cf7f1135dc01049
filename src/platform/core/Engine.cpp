/*
 * Drives a game's life: objects are made, woken, started, called in passes and destroyed at fixed
 * points of a frame. An object moves through flags: Awaken puts it in the scene, EnableComponent
 * queues its components for StartPending, and the passes call those that have started. Destroy
 * just marks and queues; FlushDestroyed later runs DestroyNow and frees the memory, so raw
 * pointers held by a running pass stay valid. The counter walking_ ties this together: scene files
 * load while it is zero, and Frame lowers it briefly to serve a requested load.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneLoader.h"

namespace hop {
namespace {

Engine* current = nullptr;

// Counts the walks in progress: the frame, a scene load, a destruction pass, a pass of hooks.
class Walk {
 public:
  // Holds the counter by reference, so it must not outlive it; early returns restore the count
  // too.
  explicit Walk(int& depth) : depth_(++depth) {}
  ~Walk() { --depth_; }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

 private:
  int& depth_;
};

// A static inside the function is built on first use, so registrations made by static initialisers
// in other source files find a live list whatever order they run in.
std::vector<SystemRegistration>& Registrations() {
  static std::vector<SystemRegistration> list;
  return list;
}

}  // namespace

// The result exists so that HOP_SYSTEM can initialise a static with the call.
bool RegisterSystem(SystemRegistration r) {
  Registrations().push_back(std::move(r));
  return true;
}

Engine::Engine(EngineOptions options) : options_(options) {
  if (current) LogWarning("a second engine replaces the running one");
  current = this;
  Time::Reset();
  // Sorts a copy, leaving the shared list as registered for the next engine. The sort is stable:
  // orders 10, 0, 10 give the 0 first, then the two 10s as they were registered.
  auto regs = Registrations();
  std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& r : regs) systems_.push_back(r.create());
  // Set after the last create(): a system that asks for another while being made gets a fresh
  // search, and a null found too early is not kept.
  systemsSettled_ = true;
}

Engine::~Engine() {
  // Roots are enough, as DestroyNow takes the whole tree below. It leaves objects_ itself alone;
  // the memory goes in the flush and the clear that follow.
  for (auto& o : objects_)
    if (!o->transform().parent()) DestroyNow(*o);
  FlushDestroyed();
  objects_.clear();
  routines_.Clear();
  // The systems go in order, each one's slot empty while it goes: a system going may still
  // ask for those not gone yet, and finds neither itself nor those gone before it.
  systemsSettled_ = false;
  for (auto& s : systems_) s.reset();
  systems_.clear();
  // A later engine may have taken over the pointer, and its registration must survive this one's
  // end.
  if (current == this) current = nullptr;
}

size_t Engine::NewSystemSlot() {
  static size_t count = 0;
  return count++;
}

Engine& Engine::Get() {
  if (!current) HOP_FATAL("Engine::Get() with no engine: make an Engine first (Engine::Exists tells)");
  return *current;
}
bool Engine::Exists() {
  return current != nullptr;
}

// ---- objects ----

// What a search by type answered before the lists: a live component of a live object, active
// in the hierarchy unless inactive ones are asked for.
bool Engine::Found(const Component& c, bool includeInactive) {
  const GameObject& o = c.gameObject();
  return !c.destroyed() && !o.destroyed() && (includeInactive || o.activeInHierarchy());
}

// Links the object into the scene list and under its parent but calls no hook. The caller must
// follow with Awaken once the object is ready; searches and passes skip it while inScene_ is
// false.
GameObject& Engine::NewObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> o(new GameObject());
  o->name = std::move(name);
  GameObject& ref = *o;
  objects_.push_back(std::move(o));
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  }
  MarkObjectsChanged();
  return ref;
}

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  GameObject& o = NewObject(std::move(name), parent);
  Awaken(o);
  return o;
}

// Parents must come before children, since a child's active state is computed from its parent's.
// Within an object the Awake calls precede the first OnEnable. Inactive children are visited as
// well, because they too must be marked as in the scene. The loops go by index because a hook may
// add components or children and move the vector's storage.
void Engine::Awaken(GameObject& o) {
  o.inScene_ = true;
  const Transform* p = o.transform_.parent();
  o.activeInHierarchy_ = o.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (o.activeInHierarchy_) {
    for (size_t i = 0; i < o.components_.size(); ++i) AwakeComponent(*o.components_[i]);
    // The active state is read again for each component: an Awake or OnEnable may have just
    // deactivated the object.
    for (size_t i = 0; i < o.components_.size(); ++i)
      if (Component& c = *o.components_[i]; c.enabledSelf() && o.activeInHierarchy_)
        EnableComponent(c);
  }
  for (size_t i = 0; i < o.transform_.children_.size(); ++i)
    Awaken(o.transform_.children_[i]->gameObject());
}

void Engine::AwakeComponent(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  // Set before the call, so a hook that leads back here does not wake the component twice.
  c.awoken_ = true;
  c.Awake();
}

// The enabledCalled_ flag pairs OnEnable with OnDisable. A component switched off and on again
// before its Start is queued twice, which is harmless: StartPending skips the second entry by
// started_.
void Engine::EnableComponent(Component& c) {
  if (c.enabledCalled_ || c.destroyed_ || !c.awoken_) return;
  c.enabledCalled_ = true;
  c.OnEnable();
  if (!c.started_) pendingStart_.push_back(&c);
}

void Engine::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  c.OnDisable();
}

// Works on changes of the effective state, so an object already inactive through its own switch
// gets no second OnDisable when its parent goes inactive. Children receive the state as it stands
// after this object's hooks, which may have changed it.
void Engine::SetActiveRecursive(GameObject& o, bool parentActive) {
  const bool now = o.activeSelf_ && parentActive && !o.destroyed_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (now) {
        AwakeComponent(c);
        if (c.enabledSelf() && o.activeInHierarchy_) EnableComponent(c);
      } else {
        DisableComponent(c);
        // Not left to DisableComponent, which returns early for a behaviour whose switch was
        // already off and which may still have routines.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllRoutines();
      }
    }
  }
  for (size_t i = 0; i < o.transform_.children_.size(); ++i)
    SetActiveRecursive(o.transform_.children_[i]->gameObject(), o.activeInHierarchy_);
}

void Engine::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  // Just the top object is queued; its descendants are marked below, so a later Destroy on one of
  // them returns at once.
  pendingDestroy_.push_back(&object);
  destroyedSinceSweep_ = true;
  // Everything below stops receiving calls now; handles read null at the end of the frame.
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyed_ = true;
    for (auto* c : o.transform_.children_) mark(c->gameObject());
  };
  mark(object);
}

void Engine::Destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  pendingComponentDestroy_.push_back(&component);
}

// Flattens the tree first, parents before children, then works in rounds: the whole tree is
// disabled before the first OnDestroy, so no component there is still enabled when another is torn
// down.
void Engine::DestroyNow(GameObject& root) {
  std::vector<GameObject*> tree;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    tree.push_back(&o);
    for (auto* c : o.transform_.children_) collect(c->gameObject());
  };
  collect(root);
  destroyedSinceSweep_ = true;
  for (GameObject* o : tree) {
    o->destroyed_ = true;
    for (auto& c : o->components_) {
      DisableComponent(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->StopAllRoutines();
    }
  }
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (c->awoken_) {
        c->awoken_ = false;  // OnDestroy once
        c->OnDestroy();
      }
  // Only the root is cut from its parent; links inside the tree stay, as the tree goes as one.
  if (Transform* p = root.transform_.parent_) std::erase(p->children_, &root.transform_);
  root.transform_.parent_ = nullptr;
  // Together with destroyed_, this lets the sweep in FlushDestroyed free the object, and makes a
  // queued entry for it be skipped.
  for (GameObject* o : tree) o->inScene_ = false;
  MarkObjectsChanged();
}

void Engine::FlushDestroyed() {
  // Repeats because OnDisable and OnDestroy may destroy more. Each queue is moved to a local
  // first, so new requests land in the emptied member and are handled on the next turn.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.Get()) {
        DisableComponent(*c);
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
        // A component whose object already went through DestroyNow has this flag cleared and gets
        // no second OnDestroy.
        if (c->awoken_) c->OnDestroy();
        auto& list = c->owner_->components_;
        std::erase_if(list, [c](auto& p) { return p.get() == c; });
        MarkObjectsChanged();
      }
    auto roots = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // A tree may have been taken down directly, as UnloadScene does, while still queued here;
    // inScene_ is then false and it is passed over.
    for (auto& ref : roots)
      if (GameObject* o = ref.Get(); o && o->inScene_) {
        DestroyNow(*o);
      }
  }
  if (std::exchange(destroyedSinceSweep_, false)) {
    const size_t before = objects_.size();
    std::erase_if(objects_, [](auto& o) { return o->destroyed_ && !o->inScene_; });
    // The erase keeps creation order. The lists by type hold raw pointers, so they must be renewed
    // after objects are freed.
    if (objects_.size() != before) MarkObjectsChanged();
  }
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, vec3 position, quat rotation,
                                Transform* parent) {
  // Counts as a walk, so an Awake or OnEnable below cannot load a scene and free the new object
  // before it is returned.
  Walk walk(walking_);
  GameObject* o = SceneLoader::BuildTemplate(*this, tmpl.path, parent);
  if (!o) return nullptr;
  // Placed before Awaken, so that Awake and OnEnable already see the requested position and
  // rotation.
  o->transform_.SetPosition(position);
  o->transform_.SetRotation(rotation);
  Awaken(*o);
  return o;
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, Transform* parent) {
  Walk walk(walking_);
  GameObject* o = SceneLoader::BuildTemplate(*this, tmpl.path, parent);
  if (o) Awaken(*o);
  return o;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  // The mark goes on the root because UnloadScene checks roots alone; keeping a child therefore
  // keeps its whole tree.
  object.transform_.root().owner_->persistent_ = true;
}

std::vector<GameObject*> Engine::Objects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->inScene_) out.push_back(o.get());
  return out;
}

GameObject* Engine::Find(std::string_view path) const {
  // "Car/Wheel/Left" looks for a root "Car", then asks its transform for "Wheel/Left". Roots
  // sharing the name are tried in turn until one has the rest. Inactive objects are found too,
  // unlike in the searches by tag.
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->destroyed_ || !o->inScene_ || o->transform_.parent_ || o->name != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->inScene_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->inScene_ && o->activeInHierarchy_ && o->tag == tag)
      out.push_back(o.get());
  return out;
}

// ---- frame ----

void Engine::RefreshPasses() {
  // RunPass iterates these very vectors, so they must not be refilled while a pass runs. The flag
  // stays set and the next pass renews them.
  if (!objectsChanged_ || passesRunning_ > 0) return;
  passes_.fixedUpdate.clear();
  passes_.update.clear();
  passes_.lateUpdate.clear();
  for (auto& o : objects_)
    if (o->inScene_)
      for (auto& c : o->components_) {
        if (c->passHooks_.fixedUpdate) passes_.fixedUpdate.push_back(c.get());
        if (c->passHooks_.update) passes_.update.push_back(c.get());
        if (c->passHooks_.lateUpdate) passes_.lateUpdate.push_back(c.get());
      }
  objectsChanged_ = false;
}

// Hooks may add objects: those are called from the next pass on, as the lists are made again
// only between passes. Destroyed ones stay in memory until the end of the frame and are skipped.
template <class Fn>
void Engine::RunPass(const std::vector<Component*>& list, Fn&& fn) {
  // A component enabled during Update may enter the LateUpdate list of the same frame, but
  // started_ is still false, so its first LateUpdate comes in the next frame, after Start.
  RefreshPasses();
  Walk running(passesRunning_);
  for (Component* c : list)
    if (c->started_ && c->isActiveAndEnabled()) fn(*c);
}

// A Start may enable further components; they are appended and started in this same loop. Entries
// skipped as inactive are dropped by the clear, and EnableComponent queues them again when they
// come back.
void Engine::StartPending() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void Engine::FixedStep() {
  Time::inFixedStep_ = true;
  Time::fixedTime_ += Time::kFixedDeltaTime;
  ++Time::fixedStepCount_;
  // Components enabled during one step start before the next, even when several steps run in a
  // frame.
  StartPending();
  RunPass(passes_.fixedUpdate, [](Component& c) { c.FixedUpdate(); });
  routines_.Resume(WaitKind::fixedStep);
  for (auto& s : systems_) s->FixedStep(Time::kFixedDeltaTime);
  Time::inFixedStep_ = false;
}

void Engine::Frame(float realDelta) {
  realDelta = std::max(realDelta, 0.0f);
  Walk walk(walking_);
  ++Time::frameCount_;
  Time::unscaledDeltaTime_ = realDelta;
  Time::unscaledTime_ += realDelta;
  // The cap applies after scaling and bounds the fixed steps a slow frame can cause; unscaled time
  // is not capped. With a time scale of 0 no fixed step comes due, yet Update still runs with a
  // delta of 0.
  const float scaled = std::min(realDelta * Time::timeScale_, Time::kMaximumDeltaTime);
  Time::deltaTime_ = scaled;
  Time::time_ += scaled;

  for (auto& s : systems_) s->BeginFrame();
  StartPending();
  Time::accumulator_ += scaled;
  // The tolerance absorbs rounding. If the step were 0.02, an accumulated 0.01999995 would count
  // as a full step and leave -0.00000005, which the next frame makes up.
  while (Time::accumulator_ >= Time::kFixedDeltaTime - 1e-7) {
    Time::accumulator_ -= Time::kFixedDeltaTime;
    FixedStep();
  }

  // Catches what the fixed steps enabled, so that it gets its Update in this frame.
  StartPending();
  RunPass(passes_.update, [](Component& c) { c.Update(); });
  routines_.Resume(WaitKind::seconds);
  routines_.Resume(WaitKind::realtimeSeconds);
  routines_.Resume(WaitKind::nextFrame);
  for (auto& s : systems_) s->Animate(scaled);
  RunPass(passes_.lateUpdate, [](Component& c) { c.LateUpdate(); });
  for (auto& s : systems_) s->Render();
  routines_.Resume(WaitKind::endOfFrame);

  FlushDestroyed();
  routines_.StopOrphans();
  --walking_;  // the frame's walks are over: the requested scene may replace everything
  if (requestedScene_ >= 0) {
    // Cleared before loading, so a LoadScene call from a waking object of the new scene is kept
    // and served at the end of the next frame.
    const int index = std::exchange(requestedScene_, -1);
    LoadSceneNow(index);
  }
  // Restores the count that the Walk above will lower on leaving.
  ++walking_;
  if (afterFrame) afterFrame();
}

void Engine::RunFrames(int count, float fps) {
  for (int i = 0; i < count; ++i) Frame(1.0f / fps);
}

// ---- scenes ----

bool Engine::LoadBuild(const std::string& path) {
  std::string why;
  auto doc = Assets::LoadJson(path, &why);
  // The document is a copy of its own, so indexing a missing "scenes" adds a null there, which
  // fails the array test instead of throwing. The object test must come first, since indexing
  // another kind of value by name throws.
  if (!doc || !doc->is_object() || !(*doc)["scenes"].is_array()) {
    lastError_ = why.empty() ? path + ": expected {\"scenes\": [...]}" : why;
    LogError("{}", lastError_);
    return false;
  }
  build_.clear();
  for (auto& s : (*doc)["scenes"]) {
    if (!s.is_string() || !Assets::IsSafePath(s.get<std::string>())) {
      lastError_ = path + ": each scene is a path under assets/";
      LogError("{}", lastError_);
      // One bad entry voids the whole list: ["a.json", 3] leaves no scenes rather than one.
      build_.clear();
      return false;
    }
    build_.push_back(s.get<std::string>());
  }
  return true;
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    LogError("scene {} is not in the build ({} scenes)", buildIndex, sceneCount());
    return;
  }
  // The last request wins: asking for 1 and then 2 in one frame loads just 2.
  requestedScene_ = buildIndex;
}

// Systems are told while the objects still exist. Roots marked persistent stay with their
// children; the others are freed here, without waiting for the end of a frame.
void Engine::UnloadScene() {
  for (auto& s : systems_) s->OnSceneUnload();
  for (auto& o : objects_)
    if (o->inScene_ && !o->transform_.parent_ && !o->persistent_) DestroyNow(*o);
  FlushDestroyed();
  routines_.StopOrphans();
}

bool Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    LogError("scene {} is not in the build ({} scenes)", buildIndex, sceneCount());
    return false;
  }
  if (!HOP_ASSERT(walking_ == 0,
                  "LoadSceneNow({0}) inside a frame would free objects the frame still holds: "
                  "use LoadScene({0}), which loads at the end of the frame (done so now)",
                  buildIndex)) {
    requestedScene_ = buildIndex;
    return false;
  }
  return LoadSceneFile(build_[buildIndex], buildIndex);
}

bool Engine::LoadSceneFile(const std::string& path, int buildIndex) {
  if (!HOP_ASSERT(walking_ == 0,
                  "LoadSceneFile({}) inside a frame would free objects the frame still holds: "
                  "load a build index with LoadScene(N), which loads at the end of the frame",
                  path)) {
    lastError_ = "LoadSceneFile inside a frame";
    return false;
  }
  Walk walk(walking_);
  // The old scene goes before the new file is read, so a failure does not bring it back, and the
  // index and file name already refer to the refused scene.
  UnloadScene();
  sceneIndex_ = buildIndex;
  sceneFile_ = path;
  std::string why;
  auto text = Assets::ReadText(path, &why);
  if (!text) {
    lastError_ = why;
    LogError("{}", why);
    return false;
  }
  if (!LoadSceneJson(*text, path)) return false;
  // Counted after the new objects have woken: an Awake in the new scene still reads the previous
  // count.
  ++scenesLoaded_;
  return true;
}

// Adds to what is there and unloads nothing, so it has no check against running inside a frame.
// Nothing wakes unless the whole document was built.
bool Engine::LoadSceneJson(const std::string& text, const std::string& file) {
  Walk walk(walking_);  // its objects wake one by one
  std::vector<GameObject*> roots;
  if (!SceneLoader::BuildScene(*this, text, file, roots, lastError_)) {
    LogError("{}", lastError_);
    return false;
  }
  for (GameObject* r : roots) Awaken(*r);
  return true;
}

}  // namespace hop
