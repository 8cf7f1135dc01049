#pragma once
// A runner of the crowd run. It does not move itself: each frame it fills `state`, which the
// character motor on the same object carries out (run along the path guide's heading, look
// ahead, jump). In physics steps it adds its own sideways corrections (an obstacle ahead, an
// edge of the track, a side volume) and, as the leader, grows. It reacts to trigger volumes by
// their tags ("Agua", "Final", "Linha", "ParteFinal"; "LimiteD" and "LimiteE" while staying) and
// tells the crowd-level controller when it wakes, is lost, arrives, is absorbed or lands.
//
// It sits on the runner's animated character (the object with the Animator, the character
// body, its capsule tagged "Player" and the CharacterMotor); the puppet and its scaler are in
// the same template tree.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Material.h"

namespace hop {

class Animator;
class CapsuleCollider;
class CharacterMotor;
class ControleJumper;
class MeshRenderer;
class Puppet;
class PuppetScale;
class Rigidbody;
class SpriteRenderer;

class UserControlThirdPerson : public Behaviour {
 public:
  // The record the character motor reads each frame.
  struct State {
    vec3 move{0};     // world direction and speed factor
    vec3 lookPos{0};  // world point to face
    bool crouch = false;
    bool jump = false;
    int actionIndex = 0;
  };

  float myDelay = 0;  // seconds between a tap and this runner's jump, drawn at start
  bool completou = false;
  bool leader = false;
  bool espera = false;  // waiting runner: stands apart, white, until a "Linha" volume wakes it
  bool final = false;
  bool playing = false;
  bool autoControl = true;
  bool didFinalJump = false;
  bool wasWater = false;
  bool scaleMe = false;
  float scaleTarget = 2;
  float scaleActual = 1;
  float scaleChangeFactor = 10;  // size units per second this step (computed)
  Ref<Puppet> puppet;
  Ref<PuppetScale> puppetSizer;
  Ref<GameObject> pelvis;
  float velocityHorizontal = 0, velocityVertical = 0;
  Ref<ControleJumper> controle;
  Ref<Animator> animator;
  std::vector<Ref<MeshRenderer>> mesh;  // the body's renderers that take the runner's colour
  Ref<Rigidbody> rb;
  Ref<CharacterMotor> characterMotor;
  Ref<SpriteRenderer> emoji;
  std::vector<std::string> emojiList;  // named pictures
  float emojiTempo = 1.5f;              // seconds an emoji bubble stays up
  bool walkByDefault = false;  // half speed
  bool canCrouch = true, canJump = true;
  State state;
  Ref<GameObject> cam;
  Ref<GameObject> guia;
  vec4 colorWait{1, 1, 1, 1};
  vec4 colorNormal{0, 1, 1, 1};
  vec4 colorOut{0.5f, 0.5f, 0.5f, 1};
  vec4 colorNear{0, 0, 1, 1};
  Look shaderSimple = Look::simple;
  Look shaderOutline = Look::outline;
  vec4 colorUse{0, 1, 1, 1};
  LayerMask maskVision{0u};
  float visionDist = 4;
  bool visionObstacle = false;
  Ref<GameObject> obstacle;
  float lateralVelo = 1;
  float nearFactor = 1;
  bool near = false;
  int nearSide = 1;
  bool limite = false;
  int limiteLado = 1;
  bool parteFinal = false;
  bool puxarFinal = false;
  Ref<GameObject> blobShadow;
  LayerMask maskGround{~0u};
  Ref<CapsuleCollider> collider;
  vec3 positionStay{0};
  quat rotationStay{1, 0, 0, 0};

  static void Reflect(TypeBuilder<UserControlThirdPerson>& t);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;

  // The blob shadow and the body's look follow the options (GameManager).
  void UpdateOptions();
  void EmojiPlay();
  void GoFinal();
  void FinalStop();
  void SavePos();
  void ScaleMe();
  void SetPuppetPassable();
  void Rebuild();
  void LoseBalance();
  void Near(int lado);
  void StartMe();
  void RemoveMe();
  void CompletaPuloFinal(int n);
  void JoinedLeader();
  void BlobShadow();

  // The object made from the runner's template: what is destroyed when it goes.
  [[nodiscard]] GameObject& raiz() const;
  // Jump routines started by taps so far, and jumps the motor made.
  [[nodiscard]] int pulosPedidos() const { return pulosPedidos_; }

 private:
  Routine Pular();
  Routine DestroiDepois(float segundos);
  void Entrada();
  void EnviaEstado();
  void AplicaCor(vec4 cor);
  void EaseColour(float dt);
  void SetPuppetMode(int mode);

  int pulosPedidos_ = 0;
  float emojiRestante_ = 0;
  // The colour every renderer in `mesh` has reached, while it is colorUse: nothing to ease.
  std::optional<vec3> corAssentada_;
  bool removido_ = false;
};

// A side volume: a runner whose capsule ("Player") enters or stays in it is pushed toward
// `mySide` (+1 its right, -1 its left) and slowed.
class NearTrigger : public Component {
 public:
  int mySide = 1;

  static void Reflect(TypeBuilder<NearTrigger>& t);
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
};

// The star value of a landing in final zone `numero`: 5 up to 5, 7 from 6 to 10, 9 above.
[[nodiscard]] int EstrelasDaZona(int numero);
// A "ParteFinal" volume's name read as its zone number; 0 (and false) when it is not a
// decimal integer.
bool NumeroDaZona(const std::string& nome, int& numero);

}  // namespace hop
