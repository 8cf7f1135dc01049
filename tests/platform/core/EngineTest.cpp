#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Recorder.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

namespace hop::test {
namespace {

class Counter : public Behaviour {
 public:
  int fixed = 0, frames = 0;
  std::vector<float> fixedDeltas, frameDeltas;
  void FixedUpdate() override {
    ++fixed;
    fixedDeltas.push_back(Time::deltaTime());
  }
  void Update() override {
    ++frames;
    frameDeltas.push_back(Time::deltaTime());
  }
};

TEST(Frame, CallsComeInTheFrameOrderForTwoBehaviours) {
  CallLog log;  // outlives the engine, whose teardown still logs
  Engine engine;
  GameObject& a = engine.CreateObject("a");
  AddRecorder(a, log, "A");
  GameObject& b = engine.CreateObject("b");
  AddRecorder(b, log, "B");
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  log.calls.clear();

  engine.Frame(0.045f);  // two fixed steps, 0.005 s carried over
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
                                      "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                      "A.LateUpdate", "B.LateUpdate"}));
  log.calls.clear();
  engine.Frame(0.015f);  // 0.02 accumulated: one step
  EXPECT_EQ(log.Only("FixedUpdate").size(), 2u);

  // Half speed: 0.04 s real gives 0.02 s of game time, one fixed step.
  log.calls.clear();
  Time::SetTimeScale(0.5f);
  engine.Frame(0.04f);
  EXPECT_EQ(log.Only("FixedUpdate").size(), 2u);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.04f);

  // Stopped time: frames run, fixed steps do not.
  log.calls.clear();
  Time::SetTimeScale(0);
  engine.Frame(0.1f);
  EXPECT_TRUE(log.Only("FixedUpdate").empty());
  EXPECT_EQ(log.Only("Update").size(), 2u);
}

TEST(Frame, FixedStepsAreCappedAfterAStallAndSeeTheFixedDelta) {
  Engine engine;
  auto& c = engine.CreateObject("c").AddComponent<Counter>();
  engine.Frame(2.0f);  // a stall: only 0.333 s of game time
  EXPECT_EQ(c.fixed, 16);
  EXPECT_NEAR(Time::time(), 0.333, 1e-6);
  for (float d : c.fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
  EXPECT_FLOAT_EQ(c.frameDeltas.back(), 0.333f);
}

// Each pass calls only the types that override its hook (directly, through a base, or made
// without their type known), in scene order, and follows what an earlier hook did mid-pass:
// a component destroyed is skipped, one added is started and called from the next frame on.
TEST(Frame, PassesCallOverridesInSceneOrderAndFollowChangesMidPass) {
  struct Logged : Behaviour {
    CallLog* log = nullptr;
    std::string who;
  };
  struct Ticks : Logged {
    std::function<void()> onUpdate;
    void Start() override { log->Add(who, "Start"); }
    void Update() override {
      log->Add(who, "Update");
      if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
  };
  struct Late : Logged {
    void LateUpdate() override { log->Add(who, "LateUpdate"); }
  };
  struct LateByBase : Late {};
  struct Fixed : Logged {
    void FixedUpdate() override { log->Add(who, "FixedUpdate"); }
  };
  CallLog log;
  Engine engine;
  auto add = [&]<class T>(T& c, const char* who) -> T& {
    c.log = &log;
    c.who = who;
    return c;
  };
  Ticks& a = add(engine.CreateObject("a").AddComponent<Ticks>(), "A");
  add(engine.CreateObject("b").AddComponent<Ticks>(), "B");
  add(engine.CreateObject("c").AddComponent<LateByBase>(), "C");
  add(static_cast<Fixed&>(engine.CreateObject("f").AddComponent(std::make_unique<Fixed>())), "F");
  a.onUpdate = [&] {
    engine.Destroy(*engine.Find("b"));
    add(engine.CreateObject("d").AddComponent<Ticks>(), "D");
  };
  engine.Frame(0.02f);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"A.Start", "B.Start", "F.FixedUpdate", "A.Update",
                                                 "C.LateUpdate"}));
  log.calls.clear();
  engine.Frame(0.02f);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"D.Start", "F.FixedUpdate", "A.Update", "D.Update",
                                                 "C.LateUpdate"}));
}

TEST(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
  CallLog log;  // outlives the engine, whose teardown still logs
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  Recorder& r = AddRecorder(o, log, "R");
  r.SetEnabled(false);
  engine.Frame(0.016f);
  EXPECT_TRUE(log.Only("Start").empty());
  EXPECT_TRUE(log.Only("Update").empty());
  r.SetEnabled(true);
  engine.Frame(0.016f);
  EXPECT_EQ(log.Only("Start").size(), 1u);
  EXPECT_EQ(log.Only("Update").size(), 1u);
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivationAndChildrenFollowParent) {
  CallLog log;  // outlives the engine, whose teardown still logs
  Engine engine;
  GameObject& parent = engine.CreateObject("p");
  GameObject& child = engine.CreateObject("c", &parent.transform());
  parent.SetActive(false);
  AddRecorder(child, log, "C");
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(log.calls.back(), "C.OnDisable");
}

TEST(Destroy, TakesEffectAtTheEndOfTheFrameAndHandlesReadNull) {
  CallLog log;  // outlives the engine, whose teardown still logs
  Engine engine;
  GameObject& o = engine.CreateObject("o");
  GameObject& child = engine.CreateObject("child", &o.transform());
  Recorder& r = AddRecorder(child, log, "R");
  Ref<GameObject> ho = &o;
  Ref<Recorder> hr = &r;

  class Killer : public Behaviour {
   public:
    Ref<GameObject> victim;
    void Update() override {
      if (victim) Destroy(*victim);
    }
  };
  auto& k = engine.CreateObject("k").AddComponent<Killer>();
  k.victim = ho;
  engine.Frame(0.016f);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  EXPECT_EQ(engine.Find("o"), nullptr);
  // The child was destroyed with its parent, after its calls of that frame were cut off.
  auto tail = std::vector<std::string>(log.calls.end() - 2, log.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"R.OnDisable", "R.OnDestroy"}));
}

TEST(Find, ByTypeAndTagInSceneOrder) {
  Engine engine;
  auto& a = engine.CreateObject("a").AddComponent<Counter>();
  GameObject& b = engine.CreateObject("b");
  b.tag = "Player";
  auto& bc = b.AddComponent<Counter>();
  GameObject& hidden = engine.CreateObject("h");
  hidden.AddComponent<Counter>();
  hidden.tag = "Player";
  hidden.SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), &a);
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(), (std::vector<Counter*>{&a, &bc}));
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(true).size(), 3u);
  EXPECT_EQ(engine.FindWithTag("Player"), &b);
  EXPECT_EQ(engine.FindGameObjectsWithTag("Player").size(), 1u);
}

// The lists by type follow the scene between searches: components added to older objects
// keep scene order, destroyed ones drop out once gone, searches by an interface work.
TEST(Find, ByTypeFollowsAddsDestroysAndActivity) {
  struct Marked {
    virtual ~Marked() = default;
  };
  struct MarkedCounter : Counter, Marked {};
  Engine engine;
  GameObject& first = engine.CreateObject("first");
  auto& a = engine.CreateObject("a").AddComponent<Counter>();
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(), (std::vector<Counter*>{&a}));
  auto& early = first.AddComponent<MarkedCounter>();
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(), (std::vector<Counter*>{&early, &a}));
  EXPECT_EQ(engine.FindObjectOfType<Marked>(), static_cast<Marked*>(&early));
  first.SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), &a);
  EXPECT_EQ(engine.FindObjectOfType<Marked>(), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Marked>(true), static_cast<Marked*>(&early));
  engine.Destroy(a.gameObject());
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), nullptr);  // destroyed reads as gone at once
  engine.Frame(0.016f);
  auto& late = engine.CreateObject("late").AddComponent<Counter>();
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(true), (std::vector<Counter*>{&early, &late}));
}

// State a library keeps under the engine: one value per type, kept until the engine goes,
// and a new engine starts without it.
struct ContextPartForTest {
  int value = 0;
  bool* dropped = nullptr;
  ~ContextPartForTest() {
    if (dropped) *dropped = true;
  }
};

TEST(Context, EachEngineKeepsItsOwnAndDropsItWithItself) {
  bool dropped = false;
  {
    Engine engine;
    auto& part = engine.Context<ContextPartForTest>();
    part.value = 5;
    part.dropped = &dropped;
    EXPECT_EQ(&Engine::Get().Context<ContextPartForTest>(), &part);
    EXPECT_EQ(engine.Context<ContextPartForTest>().value, 5);
  }
  EXPECT_TRUE(dropped);
  Engine fresh;
  EXPECT_EQ(fresh.Context<ContextPartForTest>().value, 0);
}

// Two systems that know their engine and look for each other as they go.
struct FirstSystemForTest : EngineSystem {
  static inline bool sawSecondWhenGoing = false;
  const Engine* owner = &Engine::Get();
  ~FirstSystemForTest() override;
};
struct SecondSystemForTest : EngineSystem {
  static inline bool sawFirstWhenGoing = true;
  ~SecondSystemForTest() override {
    sawFirstWhenGoing = Engine::Get().System<FirstSystemForTest>() != nullptr;
  }
};
FirstSystemForTest::~FirstSystemForTest() {
  sawSecondWhenGoing = Engine::Get().System<SecondSystemForTest>() != nullptr;
}
HOP_SYSTEM(FirstSystemForTest, -1000)
HOP_SYSTEM(SecondSystemForTest, -999)

// Each engine answers with its own systems, and a system going sees which others are left.
TEST(Systems, EachEngineAnswersWithItsOwnUntilTheyGo) {
  auto engine = std::make_unique<Engine>();
  ASSERT_NE(engine->System<FirstSystemForTest>(), nullptr);
  EXPECT_EQ(engine->System<FirstSystemForTest>()->owner, engine.get());
  EXPECT_NE(engine->System<SecondSystemForTest>(), nullptr);
  engine.reset();
  EXPECT_TRUE(FirstSystemForTest::sawSecondWhenGoing);
  EXPECT_FALSE(SecondSystemForTest::sawFirstWhenGoing);
  Engine fresh;
  EXPECT_EQ(fresh.System<FirstSystemForTest>()->owner, &fresh);
}

TEST(TransformHierarchy, WorldPoseFollowsParentAndReparentingKeepsIt) {
  Engine engine;
  GameObject& p = engine.CreateObject("p");
  GameObject& c = engine.CreateObject("c", &p.transform());
  p.transform().SetPosition({1, 0, 0});
  p.transform().SetRotation(EulerDegrees(0, 90, 0));  // +z turns to +x
  c.transform().SetLocalPosition({0, 0, 2});
  EXPECT_NEAR(glm::distance(c.transform().position(), vec3(3, 0, 0)), 0, 1e-5);
  const uint64_t v = c.transform().worldVersion();
  p.transform().SetPosition({0, 5, 0});
  EXPECT_GT(c.transform().worldVersion(), v);
  const vec3 before = c.transform().position();
  c.transform().SetParent(nullptr);
  EXPECT_NEAR(glm::distance(c.transform().position(), before), 0, 1e-5);
}

// A world pose set under a parent lands where asked after any change above it: the parent's
// inverse is kept between writes, so each way the chain can change must renew it.
TEST(TransformHierarchy, WorldWritesFollowEveryChangeAboveThem) {
  Engine engine;
  Transform& g = engine.CreateObject("g").transform();
  Transform& p = engine.CreateObject("p", &g).transform();
  Transform& other = engine.CreateObject("other").transform();
  Transform& c = engine.CreateObject("c", &p).transform();
  other.SetPosition({0, -3, 1});
  other.SetLocalScale(vec3(0.5f));
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"none", [] {}},
      {"grandparent moves", [&] { g.SetPosition({4, 1, -2}); }},
      {"grandparent turns", [&] { g.SetEulerAngles({0, 90, 0}); }},
      {"parent scales", [&] { p.SetLocalScale(vec3(2)); }},
      {"grandparent written directly",
       [&] {
         g.localRotation = EulerDegrees(30, 0, 10);
         g.Touch();
       }},
      {"parent reparented keeping its local pose", [&] { p.SetParent(&other, false); }},
      {"child reparented", [&] { c.SetParent(&g); }},
  };
  const vec3 target(1, 2, 3);
  const quat turn = EulerDegrees(10, 20, 30);
  for (auto& [what, change] : changes) {
    c.SetPositionAndRotation(vec3(9), quat(1, 0, 0, 0));  // the parent's inverse is asked for
    change();
    c.SetPositionAndRotation(target, turn);
    EXPECT_NEAR(glm::distance(c.position(), target), 0, 1e-5) << what;
    EXPECT_NEAR(glm::abs(glm::dot(c.rotation(), turn)), 1, 1e-6) << what;
  }
}

TEST(TransformHierarchy, LookAtOwnPositionKeepsRotation) {
  Engine engine;
  Transform& t = engine.CreateObject("t").transform();
  t.SetPosition({1, 2, 3});
  t.SetRotation(EulerDegrees(0, 45, 0));
  const quat before = t.rotation();
  t.LookAt({1, 2, 3});
  EXPECT_FALSE(glm::any(
      glm::isnan(glm::vec4(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w))));
  EXPECT_NEAR(glm::abs(glm::dot(t.rotation(), before)), 1, 1e-6);
  t.LookAt({2, 2, 3});  // to +x: yaw 90
  EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
}

TEST(EulerAngles, RoundTripInZxyOrder) {
  for (vec3 e : {vec3(10, 20, 30), vec3(0, 270, 0), vec3(350, 5, 45), vec3(80, 200, 10)}) {
    const vec3 back = ToEulerDegrees(EulerDegrees(e));
    EXPECT_NEAR(glm::abs(glm::dot(EulerDegrees(back), EulerDegrees(e))), 1, 1e-5)
        << e.x << " " << e.y << " " << e.z;
  }
  // Yaw 90 faces +x.
  EXPECT_NEAR(glm::distance(EulerDegrees(0, 90, 0) * vec3(0, 0, 1), vec3(1, 0, 0)), 0, 1e-6);
}

TEST(RandomSource, SeedRepeatsAndRangesHold) {
  Random::Seed(7);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
  Random::Seed(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[i]);
  for (int x : a) EXPECT_TRUE(x >= 0 && x < 3);
  for (int i = 0; i < 1000; ++i) {
    const float f = Random::Range(-1.0f, 1.0f);
    EXPECT_TRUE(f >= -1 && f <= 1);
  }
}

}  // namespace
}  // namespace hop::test
