// The physics components in a headless engine: scenes written inline, stepped one fixed step
// per frame, with a behaviour that records what it is told.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace hop::test {

// Records the physics calls it gets, as "what:other object".
class Ouvinte : public Behaviour {
 public:
  // Entries keep the order in which the calls arrive, so front() and back() are the first and last
  // event. Nothing clears the list, so it covers all the steps a test runs.
  std::vector<std::string> calls;
  // Copies taken inside OnCollisionEnter, one for each "collision:" entry in calls, so that
  // contacts and velocities can still be examined once the stepping is over.
  std::vector<Collision> collisions;
  // -1 means that no joint has broken yet; the limits used in these scenes are positive.
  float breakForce = -1;

  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("collision:" + c.gameObject().name);
    collisions.push_back(c);
  }
  void OnTriggerEnter(Collider& o) override { calls.push_back("enter:" + o.gameObject().name); }
  void OnTriggerStay(Collider& o) override { calls.push_back("stay:" + o.gameObject().name); }
  void OnTriggerExit(Collider& o) override { calls.push_back("exit:" + o.gameObject().name); }
  // The callback brings no other object, so the entry is a bare "break" without a colon. The
  // number is the joint's limit and not the load that broke it: the hinge test expects exactly 50
  // where the body weighs about 98 N.
  void OnJointBreak(float f) override {
    calls.push_back("break");
    breakForce = f;
  }
  // Matches by prefix, so Count("stay:") adds up the stays with whatever object, while a full
  // entry such as "stay:Agua" would count that object's alone.
  [[nodiscard]] int Count(const std::string& what) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.starts_with(what); }));
  }
};
// The scenes below create this behaviour by writing "type": "Ouvinte", which depends on this
// registration.
HOP_COMPONENT(Ouvinte)

namespace {

// googletest builds a new fixture for each test, so each starts with its own Engine and an empty
// scene. The static calls (Physics::Raycast, Time::fixedStepCount) take no engine argument, so a
// test using this fixture should not create a second one beside it.
class PhysicsScene : public ::testing::Test {
 protected:
  // Takes the inside of the "objects" array: one object or several joined by commas. ASSERT_TRUE
  // needs a void function and returns from this one only, so after a failed load the rest of the
  // test body still runs.
  void Load(const std::string& objects) {
    ASSERT_TRUE(engine.LoadSceneJson("{\"objects\": [" + objects + "]}")) << engine.lastError();
  }
  void Steps(int n) {
    // Counts fixed steps and not frames: at a count of 7, Steps(5) runs frames until the counter
    // reads 12. A frame in which rounding let no fixed step happen is thus made up by one more
    // frame.
    const int64_t target = Time::fixedStepCount() + n;
    while (Time::fixedStepCount() < target) engine.Frame(Time::kFixedDeltaTime);
  }
  // The path is a root's name, followed by child names after slashes, as in "Bola/Casca".
  // ASSERT_NE cannot stand in a function that returns a value, so callers must pass a path that
  // exists.
  GameObject& Find(const char* path) {
    GameObject* o = engine.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Has the same precondition as Find, for the component too. The reference is to the live
  // component, so a field written through it reaches the simulation at a following step.
  template <class T>
  T& Get(const char* path) {
    T* c = Find(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }

  Engine engine;
};

// The top lies at y = 0: centre -0.5 plus half of the height 1. With no Rigidbody it stays put.
// The text has no comma at its end, so scenes that add objects continue with ", {". Layer 10 is
// the one the layer tests below reach by the name "Chao".
constexpr const char* kGround =
    R"({"name": "Chao", "tag": "Fundo", "layer": 10, "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})";

TEST_F(PhysicsScene, ABoxFallsToRestAndItsTransformFollows) {
  Load(std::string(kGround) + R"(, {"name": "Caixa", "position": [0, 3, 0], "rotation": [0, 30, 0],
        "components": [{"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider"}]})");
  // 150 steps of 0.02 s are 3 s, while the fall of 2.5 m takes about 0.7 s, which leaves the box
  // time to settle. It rests at 0.5, half the side of a box collider whose size is not given.
  Steps(150);
  const Transform& t = Find("Caixa").transform();
  EXPECT_NEAR(t.position().y, 0.5f, 0.01f);
  EXPECT_NEAR(t.eulerAngles().y, 30, 0.5f);
  // Compared exactly: after a step the transform holds the very value the body reports, not a
  // recomputed one.
  EXPECT_EQ(Get<Rigidbody>("Caixa").position(), t.position());
}

TEST_F(PhysicsScene, CollisionsReachTheCollidersObjectAndItsBodysObject) {
  // The body is on "Bola"; its collider on the child "Bola/Casca".
  Load(std::string(kGround) + R"(, {"name": "Bola", "position": [0, 1.5, 0],
        "components": [{"type": "Rigidbody"}, {"type": "Ouvinte"}],
        "children": [{"name": "Casca", "layer": 3, "components": [{"type": "SphereCollider", "radius": 0.25},
                                                                   {"type": "Ouvinte"}]}]})");
  Steps(100);
  auto& body = Get<Ouvinte>("Bola");
  auto& shell = Get<Ouvinte>("Bola/Casca");
  // The fall takes about 0.5 s of the 2 s, so the ball then lies on the ground for some 1.5 s. A
  // single entry shows that lying there begins no further collision.
  ASSERT_EQ(body.calls, std::vector<std::string>{"collision:Chao"});
  ASSERT_EQ(shell.calls, std::vector<std::string>{"collision:Chao"});
  // calls and collisions grow together, so the check on shell.calls just above also guarantees
  // that element 0 exists.
  const Collision& c = shell.collisions[0];
  EXPECT_EQ(c.gameObject().tag, "Fundo");
  EXPECT_EQ(c.gameObject().layer, 10);
  // The ground has a collider but no Rigidbody, so there is no body to report for the other side.
  EXPECT_EQ(c.rigidbody(), nullptr);
  // thisCollider is the listener's own side of the pair; gameObject() and rigidbody() describe the
  // other side.
  EXPECT_EQ(c.thisCollider, Find("Bola/Casca").GetComponent<Collider>());
  // Dropped from 1.25 m above the ground: about 4.95 m/s; the ground rises toward the ball.
  EXPECT_NEAR(glm::length(c.relativeVelocity), std::sqrt(2 * 9.81f * 1.25f), 0.15f);
  EXPECT_GT(c.relativeVelocity.y, 0);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f) << "out of the ground, toward the ball";
  EXPECT_NEAR(c.contacts[0].point.y, 0, 0.02f);
}

TEST_F(PhysicsScene, ATriggerReportsEnterStayAndExitInOrderToBothSides) {
  Load(
      R"({"name": "Agua", "tag": "Agua", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                                                          {"type": "Ouvinte"}]},
          {"name": "Parte", "position": [-3, 0, 0],
           "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.25},
                          {"type": "Ouvinte"}]})");
  // 5 m/s is 0.1 m per step. The ball overlaps the box while its centre is within 1 + 0.25 m of x
  // = 0, which is about 25 steps.
  Get<Rigidbody>("Parte").SetVelocity({5, 0, 0});
  // 60 steps carry the ball from x = -3 to about x = 3, far enough past 1.25 for the exit to have
  // been reported.
  Steps(60);
  for (const char* side : {"Agua", "Parte"}) {
    const auto& calls = Get<Ouvinte>(side).calls;
    ASSERT_GE(calls.size(), 3u) << side;
    EXPECT_TRUE(calls.front().starts_with("enter:")) << side;
    EXPECT_TRUE(calls.back().starts_with("exit:")) << side;
    // The 2 stands for one enter and one exit. A second enter, or any call of another kind, would
    // make the list longer than this sum.
    EXPECT_EQ(Get<Ouvinte>(side).Count("stay:") + 2, static_cast<int>(calls.size())) << side;
  }
  EXPECT_EQ(Get<Ouvinte>("Parte").calls.front(), "enter:Agua");
  EXPECT_EQ(Get<Ouvinte>("Agua").calls.front(), "enter:Parte");
}

TEST_F(PhysicsScene, MovingAStaticCollidersTransformMovesItAndSettingABodysTeleportsIt) {
  Load(R"({"name": "Plataforma", "components": [{"type": "BoxCollider", "size": [2, 0.5, 2]}]},
          {"name": "Corpo", "position": [10, 5, 0], "components": [{"type": "Rigidbody", "useGravity": false},
                                                                   {"type": "SphereCollider"}]})");
  // One step with everything at its first place, so that what follows tests moving objects the
  // world already simulates.
  Steps(1);
  RaycastHit hit;
  Find("Plataforma").transform().SetPosition({0, 3, 0});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The platform's top is at 3 plus half of its height 0.5, so the ray from y = 10 travels 6.75 m.
  EXPECT_NEAR(hit.distance, 10 - 3.25f, 1e-4f);
  EXPECT_EQ(&hit.gameObject(), &Find("Plataforma"));

  Get<Rigidbody>("Corpo").SetVelocity({1, 0, 0});
  Find("Corpo").transform().SetPosition({-10, 5, 0});
  Steps(1);
  // One step at 1 m/s adds 0.02 m to the new place. A body that lost its velocity in the jump
  // would stay at -10, and one that ignored the jump would be near 10.
  EXPECT_NEAR(Get<Rigidbody>("Corpo").position().x, -10 + 0.02f, 1e-4f)
      << "jumped there, kept its velocity";
  // The sphere's centre is now at x = -9.98, so this ray passes 0.02 m beside it and still meets
  // the sphere.
  ASSERT_TRUE(Physics::Raycast({-10, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(&hit.gameObject(), &Find("Corpo"));
  // Until the next step a moved transform is not seen, unless synchronised.
  Find("Plataforma").transform().SetPosition({0, 1, 0});
  // A miss is turned into distance 0, which fails the comparison instead of reading an unset hit.
  // The value expected is still that of the old height, 3.25.
  EXPECT_NEAR(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit) ? hit.distance : 0, 10 - 3.25f, 1e-4f);
  Physics::SyncTransforms();
  EXPECT_NEAR(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit) ? hit.distance : 0, 10 - 1.25f, 1e-4f);
}

TEST_F(PhysicsScene, QueriesFollowTheLayerMaskAndTheTriggerChoice) {
  Load(std::string(kGround) + R"(, {"name": "Gatilho", "position": [0, 2, 0],
          "components": [{"type": "BoxCollider", "isTrigger": true}]})");
  RaycastHit hit;
  // The trigger lies above the ground in the ray's path, but a query with default arguments passes
  // through triggers.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject().name, "Chao");
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, Physics::kInfinity, Physics::AllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.gameObject().name, "Gatilho");
  // The mask is every layer but 10, which takes out the ground; the trigger's layer is included,
  // yet the default choice still skips it, so nothing is left to hit.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, Physics::kInfinity, ~(1 << 10)));
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, Physics::kInfinity,
                               LayerMask::GetMask({"Chao"})));
  // The second argument of Linecast is an end point and not a direction. This segment ends below
  // the ground's top; the next one ends at y = 0.5 and meets only the trigger, which is skipped.
  EXPECT_TRUE(Physics::Linecast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_FALSE(Physics::Linecast({0, 10, 0}, {0, 0.5f, 0}, hit));
  const auto all = Physics::SphereCastAll({0, 10, 0}, 0.5f, {0, -1, 0}, 20, Physics::AllLayers,
                                          QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 2u);
  // Hits come nearest first: the sphere of radius 0.5 touches the trigger's top (2.5) after 7 m
  // and the ground after 9.5 m.
  EXPECT_EQ(all[0].gameObject().name, "Gatilho");
  EXPECT_EQ(all[1].gameObject().name, "Chao");
}

TEST_F(PhysicsScene, ChildBodiesWriteBackAfterTheirParents) {
  // A chain: each link a body, a child of the one above; all fall together.
  Load(std::string(kGround) + R"(, {"name": "A", "position": [0, 4, 0],
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}],
        "children": [{"name": "B", "position": [1, 0, 0],
          "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}],
          "children": [{"name": "C", "position": [1, 0, 0],
            "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]}]})");
  // 0.4 s of falling is about 0.8 m, so the links pass below 3.5 but do not reach the ground.
  Steps(20);
  for (const char* path : {"A", "A/B", "A/B/C"}) {
    // Moving a parent's transform carries its children along. If a child were written before its
    // parent, the parent's later write would shift it again by the parent's fall, and it would no
    // longer match its body.
    EXPECT_NEAR(glm::distance(Find(path).transform().position(), Get<Rigidbody>(path).position()),
                0, 1e-5f)
        << path;
    EXPECT_LT(Find(path).transform().position().y, 3.5f) << path;
  }
  // The local offsets add up, 0 + 1 + 1. Boxes 0.5 m wide and 1 m apart do not touch, so nothing
  // pushes the links sideways.
  EXPECT_NEAR(Find("A/B/C").transform().position().x, 2, 1e-4f);
}

TEST_F(PhysicsScene, AHingeToTheWorldHoldsThenBreaksAndTellsItsObject) {
  Load(R"({"name": "Mao", "position": [0, 3, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider", "size": [0.2, 1, 0.2]},
                       {"type": "HingeJoint", "anchor": [0, 0.5, 0], "axis": [1, 1, 1], "breakForce": 6000,
                        "breakTorque": 6000}, {"type": "Ouvinte"}]})");
  // A Ref tests false once its component is destroyed, which the checks below rely on; a plain
  // pointer could not tell.
  Ref<HingeJoint> joint = Find("Mao").GetComponent<HingeJoint>();
  Steps(50);
  EXPECT_NEAR(Find("Mao").transform().position().y, 3, 0.01f);
  EXPECT_TRUE(joint);
  // The joint carries the whole weight: 10 kg times 9.81. The centre hangs straight below the
  // anchor, so gravity does not swing the body.
  EXPECT_NEAR(glm::length(joint->currentForce()), 98.1f, 3);
  joint->breakForce = 50;  // weakened: now below the body's weight
  Steps(2);
  EXPECT_EQ(Get<Ouvinte>("Mao").calls, std::vector<std::string>{"break"});
  EXPECT_EQ(Get<Ouvinte>("Mao").breakForce, 50);
  EXPECT_FALSE(joint) << "destroyed at the end of the frame it broke in";
  Steps(20);
  EXPECT_LT(Find("Mao").transform().position().y, 2.5f);
}

TEST_F(PhysicsScene, AJointAddedFromCodeHoldsTheBodyWhereItIs) {
  Load(R"({"name": "Mao", "position": [1, 2, 3],
        "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.1}]})");
  Steps(5);  // falling
  // No anchor or limit is set. The joint takes hold where the body is at that moment and must also
  // stop the speed gained in five steps of falling.
  HingeJoint& j = Find("Mao").AddComponent<HingeJoint>();
  j.axis = vec3(1, 1, 1);
  // No step has run since the joint was added, so this is the place at which it must hold.
  const vec3 held = Find("Mao").transform().position();
  Steps(50);
  EXPECT_NEAR(glm::distance(Find("Mao").transform().position(), held), 0, 0.02f);
  // The reference j must not be used from here on.
  Destroy(j);
  Steps(20);
  EXPECT_LT(Find("Mao").transform().position().y, held.y - 0.5f);
}

TEST_F(PhysicsScene, FieldsChangedFromCodeTakeEffect) {
  Load(
      R"({"name": "Corpo", "position": [0, 50, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]})");
  Rigidbody& rb = Get<Rigidbody>("Corpo");
  rb.drag = 3.5f;  // water: falls at g / drag
  Steps(200);
  // The speed settles at g / drag, about 2.8 m/s. There is no ground here, and in 4 s the body
  // falls only some 11 m of its 50.
  EXPECT_NEAR(rb.velocity().y, -9.81f / 3.5f, 0.01f);
  rb.isKinematic = true;
  Steps(5);
  // Turning kinematic drops the fall speed altogether, hence the exact zero.
  EXPECT_EQ(rb.velocity(), vec3(0));
  const float y = rb.position().y;
  // MovePosition only sets a target; the next step takes the body there.
  rb.MovePosition({0, y + 1, 0});
  Steps(1);
  EXPECT_FLOAT_EQ(Find("Corpo").transform().position().y, y + 1);
  rb.isKinematic = false;
  rb.useGravity = false;
  rb.drag = 0;
  rb.constraints = RigidbodyConstraints::FreezePositionX;
  rb.SetVelocity({2, 1, 0});
  Steps(10);
  // With gravity and drag off nothing else alters the velocity, so the frozen axis loses its 2 and
  // y keeps exactly 1.
  EXPECT_EQ(rb.velocity(), vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(rb.position().x, 0);
}

// One row of the table of refused scenes; name becomes the last part of the test's name, so it may
// hold only letters, digits and underscores.
struct BadScene {
  const char* name;
  const char* components;
  const char* mentions;  // in the error
};

class BadScenes : public PhysicsScene, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadScenes, AreRefusedNamingTheObject) {
  // The faulty component sits on a child, so the check on "Raiz" shows that a bad child keeps its
  // faultless parent out as well.
  const std::string text =
      std::string(
          R"({"objects": [{"name": "Raiz", "children": [{"name": "Culpado", "components": [)") +
      GetParam().components + "]}]}]}";
  EXPECT_FALSE(engine.LoadSceneJson(text, "fase.json"));
  EXPECT_NE(engine.lastError().find("Culpado"), std::string::npos) << engine.lastError();
  EXPECT_NE(engine.lastError().find(GetParam().mentions), std::string::npos) << engine.lastError();
  EXPECT_EQ(engine.Find("Raiz"), nullptr) << "nothing of the file enters the scene";
}

// 1e39 is a valid double but exceeds the largest float, about 3.4e38, so "BeyondFloat" passes as
// JSON and has to be refused by the field. For vectors the error names the component, as in
// "size.y".
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenes,
    ::testing::Values(
        BadScene{"ZeroBox", R"({"type": "BoxCollider", "size": [0, 1, 1]})", "size.x"},
        BadScene{"NegativeBox", R"({"type": "BoxCollider", "size": [1, -2, 1]})", "size.y"},
        BadScene{"ZeroSphere", R"({"type": "SphereCollider", "radius": 0})", "radius"},
        BadScene{"NegativeCapsule", R"({"type": "CapsuleCollider", "height": -1})", "height"},
        BadScene{"CapsuleAxis", R"({"type": "CapsuleCollider", "direction": 3})", "direction"},
        BadScene{"ZeroMass", R"({"type": "Rigidbody", "mass": 0})", "mass"},
        BadScene{"NegativeMass", R"({"type": "Rigidbody", "mass": -5})", "mass"},
        BadScene{"NegativeDrag", R"({"type": "Rigidbody", "drag": -1})", "drag"},
        BadScene{"BeyondFloat", R"({"type": "SphereCollider", "radius": 1e39})", "radius"},
        BadScene{"BadBounciness", R"({"type": "BoxCollider", "bounciness": 2})", "bounciness"},
        BadScene{"ZeroHingeAxis", R"({"type": "HingeJoint", "axis": [0, 0, 0]})", "axis"},
        BadScene{"UnknownConstraint",
                 R"({"type": "Rigidbody", "constraints": ["FreezeEverything"]})", "constraints"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1e999 is beyond even a double, so the number fails as JSON, before it can be a field of an
// object; the check therefore asks only for the file's name.
TEST_F(PhysicsScene, ANumberTooLargeForJsonRefusesTheFile) {
  EXPECT_FALSE(engine.LoadSceneJson(
      R"({"objects": [{"name": "X", "components": [{"type": "Rigidbody", "mass": 1e999}]}]})",
      "fase.json"));
  EXPECT_NE(engine.lastError().find("fase.json"), std::string::npos);
  EXPECT_EQ(engine.Find("X"), nullptr);
}

TEST_F(PhysicsScene, BadFieldsFromCodeAreLoggedAndKeptOutOfTheWorld) {
  // Must exist before the faulty components are stepped, or their messages would go uncaught.
  LogCapture log;
  GameObject& o = engine.CreateObject("Torto");
  auto& box = o.AddComponent<BoxCollider>();
  // Fields set from code do not pass through the scene reader; the bad size is met at the next
  // step, which logs it with the object's name.
  box.size = vec3(1, 0, 1);
  Steps(1);
  EXPECT_TRUE(log.Contains("Torto"));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  box.size = vec3(1, 1, 1);  // mended: it enters the world
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  // A collider that never had a valid shape is absent from the world, but one that had keeps its
  // last valid shape. The ray therefore still finds the top at 0.5, 4.5 m away.
  box.size = vec3(std::nanf(""), 1, 1);  // broken again: the good shape stays
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

  GameObject& p = engine.CreateObject("Pesado");
  p.transform().SetPosition({5, 0, 0});
  auto& rb = p.AddComponent<Rigidbody>();
  rb.SetVelocity({std::nanf(""), 0, 0});
  rb.AddForce({0, std::numeric_limits<float>::infinity(), 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_TRUE(log.Contains("Pesado"));
  // A single NaN or infinity in the body would spread to its position at the next step, so finite
  // values show that both loads were turned away.
  EXPECT_TRUE(std::isfinite(rb.position().x) && std::isfinite(rb.velocity().y));
}

TEST_F(PhysicsScene, TheSettingsAssetNamesTheLayers) {
  EXPECT_EQ(LayerMask::NameToLayer("Pegavel"), 14);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nenhuma"), -1);
  EXPECT_EQ(LayerMask::LayerToName(14), "Pegavel");
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Ragdoll"),
                                               LayerMask::NameToLayer("Personagem")));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 14));
  LayerMask m;
  ReadContext ctx;
  std::string why;
  ASSERT_TRUE(FieldCodec<LayerMask>::Read(json::array({"Chao", 14, "Default"}), m, ctx, why))
      << why;
  // Names and layer numbers may be mixed: bits 10, 14 and 0 give 1024 + 16384 + 1 = 17409.
  EXPECT_EQ(m.value, (1u << 10) | (1u << 14) | 1u);
  EXPECT_FALSE(FieldCodec<LayerMask>::Read(json::array({"Nenhuma"}), m, ctx, why));
  EXPECT_NE(why.find("Nenhuma"), std::string::npos);
  // Outside an array a number is the whole mask and not a layer's index, so -1 sets every bit.
  ASSERT_TRUE(FieldCodec<LayerMask>::Read(json(-1), m, ctx, why));
  EXPECT_EQ(m.value, ~0u);
}

TEST_F(PhysicsScene, IgnoredLayersPassThroughEachOther) {
  Load(std::string(kGround) + R"(, {"name": "Fantasma", "layer": 9, "position": [0, 2, 0],
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
  Physics::IgnoreLayerCollision(9, 10);
  // After 1 s of free fall the box is near y = -2.9; had the ground stopped it, it would rest at
  // 0.5.
  Steps(50);
  EXPECT_LT(Find("Fantasma").transform().position().y, 0);
}

// Uses an Engine of its own instead of the fixture's, because one test needs two complete runs:
// each engine is gone before the next is made.
std::vector<float> RunPile() {
  Engine engine;
  std::string objects = kGround;
  // Three bodies to a row, the rows 1.1 m apart, boxes and spheres in turn. Body 7 is a box at
  // (0.3, 3.2, 0.2) turned by 49 degrees. Neighbours 0.3 m apart overlap from the start, which
  // gives the solver many contacts whose order could matter. The doubled braces are fmt's escapes
  // for the JSON's own.
  for (int i = 0; i < 30; ++i)
    objects += fmt::format(R"(, {{"name": "C{}", "position": [{}, {}, {}], "rotation": [0, {}, 0],
        "components": [{{"type": "Rigidbody"}}, {{"type": "{}"}}]}})",
                           i, 0.3f * static_cast<float>(i % 3),
                           1 + 1.1f * static_cast<float>(i / 3), 0.2f * static_cast<float>(i % 2),
                           7 * i, i % 2 ? "BoxCollider" : "SphereCollider");
  EXPECT_TRUE(engine.LoadSceneJson("{\"objects\": [" + objects + "]}")) << engine.lastError();
  for (int i = 0; i < 150; ++i) engine.Frame(Time::kFixedDeltaTime);
  std::vector<float> state;
  for (int i = 0; i < 30; ++i) {
    const GameObject* o = engine.Find("C" + std::to_string(i));
    const vec3 p = o->transform().position();
    const quat q = o->transform().rotation();
    const vec3 v = o->GetComponent<Rigidbody>()->velocity();
    for (float x : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) state.push_back(x);
  }
  return state;
}

TEST(PhysicsDeterminism, ASceneRunTwiceGivesBitIdenticalBodies) {
  const auto a = RunPile();
  const auto b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // Compares bits and not values, so even 0 and -0 count as different; a tolerance would hide a
  // small divergence that grows with time.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(PhysicsScene, ThePuppetReachesTheBulletWorldAndItsBodies) {
  Load(
      R"({"name": "Osso", "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]})");
  Rigidbody& rb = Get<Rigidbody>("Osso");
  // No step has run yet: the Bullet body is there as soon as the scene is loaded.
  btRigidBody* body = physics::BulletBody(rb);
  ASSERT_NE(body, nullptr);
  ASSERT_NE(physics::BulletWorld(), nullptr);
  EXPECT_EQ(physics::RigidbodyOf(body), &rb);
  int calls = 0;
  // The hook runs before each substep and captures calls by reference, so it must not run after
  // this test's locals are gone. The returned number is what RemovePreSubstep needs.
  const int hook = physics::AddPreSubstep([&](btDynamicsWorld&, float h) {
    EXPECT_FLOAT_EQ(h, Time::kFixedDeltaTime /
                           static_cast<float>(PhysicsWorld::Get()->space().settings().substeps));
    ++calls;
  });
  Steps(2);
  EXPECT_EQ(calls, 2 * PhysicsWorld::Get()->space().settings().substeps);
  physics::RemovePreSubstep(hook);
  Steps(1);
  // The count has not moved although another step ran, so the removed hook is no longer called.
  EXPECT_EQ(calls, 2 * PhysicsWorld::Get()->space().settings().substeps);
  // A layer's group is a single bit. In the mask of layer 8 the bit of layer 9 is clear, which is
  // how Bullet's filter keeps the two apart.
  EXPECT_EQ(physics::LayerGroup(14), 1 << 14);
  EXPECT_EQ(physics::LayerCollisionMask(8) & (1 << 9), 0) << "Ragdoll ignores Personagem";
}

}  // namespace
}  // namespace hop::test
