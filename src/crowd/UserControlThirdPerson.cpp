/*
 * Carries one runner from waiting, through the run, to its loss, its arrival or its joining the
 * leader. Each frame Update turns the automatic or manual input into a state that EnviaEstado
 * copies to the character motor, while FixedUpdate handles side steps and the leader's growth.
 * Trigger callbacks set short-lived flags for the physics step and report arrivals, losses and new
 * runners to ControleJumper. RemoveMe and JoinedLeader share removido_, so a runner leaves the
 * crowd by one of them and only once. The side volumes at the end push runners through Near.
 */
#include "crowd/UserControlThirdPerson.h"

#include <algorithm>
#include <cctype>

#include "crowd/ControleJumper.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/CharacterMotor.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetScale.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFields.h"
#include "platform/render/SpriteRenderer.h"
#include "state/GameManager.h"
#include "world/pools/PoolingCentral.h"

namespace hop {

HOP_COMPONENT(UserControlThirdPerson)
HOP_COMPONENT(NearTrigger)

int EstrelasDaZona(int numero) {
  // The bounds are inclusive: 5 gives 5, 6 to 10 give 7, and 11 or more gives 9. Zero and negative
  // numbers fall in the first band.
  if (numero <= 5) return 5;
  if (numero <= 10) return 7;
  return 9;
}

bool NumeroDaZona(const std::string& nome, int& numero) {
  numero = 0;
  // Nine characters hold at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow.
  if (nome.empty() || nome.size() > 9) return false;
  size_t i = nome[0] == '-' || nome[0] == '+' ? 1 : 0;
  // A sign alone is refused. "-12" gives -12 and "5a" fails; numero is written only after the
  // whole name has passed, so it stays 0 on failure.
  if (i == nome.size()) return false;
  int valor = 0;
  for (; i < nome.size(); ++i) {
    // The cast matters because isdigit is undefined for negative char values, which non-ASCII
    // names can produce.
    if (!std::isdigit(static_cast<unsigned char>(nome[i]))) return false;
    valor = valor * 10 + (nome[i] - '0');
  }
  numero = nome[0] == '-' ? -valor : valor;
  return true;
}

void UserControlThirdPerson::Reflect(TypeBuilder<UserControlThirdPerson>& t) {
  t.Field("myDelay", &UserControlThirdPerson::myDelay)
      .Field("completou", &UserControlThirdPerson::completou)
      .Field("leader", &UserControlThirdPerson::leader)
      .Field("espera", &UserControlThirdPerson::espera)
      .Field("final", &UserControlThirdPerson::final)
      .Field("playing", &UserControlThirdPerson::playing)
      .Field("autoControl", &UserControlThirdPerson::autoControl)
      .Field("didFinalJump", &UserControlThirdPerson::didFinalJump)
      .Field("wasWater", &UserControlThirdPerson::wasWater)
      .Field("scaleMe", &UserControlThirdPerson::scaleMe)
      .Field("scaleTarget", &UserControlThirdPerson::scaleTarget)
      .Field("scaleActual", &UserControlThirdPerson::scaleActual)
      .Field("scaleChangeFactor", &UserControlThirdPerson::scaleChangeFactor)
      .Field("puppet", &UserControlThirdPerson::puppet)
      .Field("puppetSizer", &UserControlThirdPerson::puppetSizer)
      .Field("pelvis", &UserControlThirdPerson::pelvis)
      .Field("velocityHorizontal", &UserControlThirdPerson::velocityHorizontal)
      .Field("velocityVertical", &UserControlThirdPerson::velocityVertical)
      .Field("mesh", &UserControlThirdPerson::mesh)
      .Field("emoji", &UserControlThirdPerson::emoji)
      .Field("emojiList", &UserControlThirdPerson::emojiList)
      .Field("emojiTempo", &UserControlThirdPerson::emojiTempo)
      .Field("walkByDefault", &UserControlThirdPerson::walkByDefault)
      .Field("canCrouch", &UserControlThirdPerson::canCrouch)
      .Field("canJump", &UserControlThirdPerson::canJump)
      .Field("colorWait", &UserControlThirdPerson::colorWait)
      .Field("colorNormal", &UserControlThirdPerson::colorNormal)
      .Field("colorOut", &UserControlThirdPerson::colorOut)
      .Field("colorNear", &UserControlThirdPerson::colorNear)
      .Field("shaderSimple", &UserControlThirdPerson::shaderSimple)
      .Field("shaderOutline", &UserControlThirdPerson::shaderOutline)
      .Field("colorUse", &UserControlThirdPerson::colorUse)
      .Field("maskVision", &UserControlThirdPerson::maskVision)
      .Field("visionDist", &UserControlThirdPerson::visionDist)
      .Field("visionObstacle", &UserControlThirdPerson::visionObstacle)
      .Field("lateralVelo", &UserControlThirdPerson::lateralVelo)
      .Field("nearFactor", &UserControlThirdPerson::nearFactor)
      .Field("near", &UserControlThirdPerson::near)
      .Field("nearSide", &UserControlThirdPerson::nearSide)
      .Field("limite", &UserControlThirdPerson::limite)
      .Field("limiteLado", &UserControlThirdPerson::limiteLado)
      .Field("parteFinal", &UserControlThirdPerson::parteFinal)
      .Field("puxarFinal", &UserControlThirdPerson::puxarFinal)
      .Field("blobShadow", &UserControlThirdPerson::blobShadow)
      .Field("maskGround", &UserControlThirdPerson::maskGround)
      .Field("positionStay", &UserControlThirdPerson::positionStay)
      .Method("LoseBalance", &UserControlThirdPerson::LoseBalance)
      .Method("Rebuild", &UserControlThirdPerson::Rebuild)
      .Method("Near", &UserControlThirdPerson::Near)
      .Method("StartMe", &UserControlThirdPerson::StartMe)
      .Method("EmojiPlay", &UserControlThirdPerson::EmojiPlay)
      .Method("UpdateOptions", &UserControlThirdPerson::UpdateOptions);
}

GameObject& UserControlThirdPerson::raiz() const {
  // The puppet is looked up from this parent, and removal destroys it, so the runner and its
  // puppet go together. A runner without a parent is its own root.
  Transform* t = transform().parent();
  return t ? t->gameObject() : gameObject();
}

// ---- start ----

void UserControlThirdPerson::Start() {
  Engine& engine = Engine::Get();
  if (Camera* c = Camera::main()) cam = &c->gameObject();
  guia = engine.FindWithTag("Guia");
  // Without a guide the runner steers by the camera; with neither, Entrada uses the identity
  // rotation.
  if (!guia) guia = cam;
  controle = engine.FindObjectOfType<ControleJumper>();
  GameObject& root = raiz();
  // From here on, references already set are kept and only the empty ones are searched for.
  if (!animator) animator = gameObject().GetComponentInChildren<Animator>();
  if (!rb) rb = gameObject().GetComponent<Rigidbody>();
  if (!characterMotor) characterMotor = gameObject().GetComponent<CharacterMotor>();
  if (!collider) collider = gameObject().GetComponent<CapsuleCollider>();
  if (!puppet) puppet = root.GetComponentInChildren<Puppet>(true);
  if (!puppetSizer) puppetSizer = root.GetComponentInChildren<PuppetScale>(true);
  if (!pelvis && puppet)
    for (PuppetMuscle* m : puppet->gameObject().GetComponentsInChildren<PuppetMuscle>(true))
      if (m->part == Muscle::pelvis) pelvis = &m->gameObject();
  // Takes only renderers directly under a muscle other than the head, so the head and more deeply
  // nested meshes are not recoloured.
  if (mesh.empty() && puppet)
    for (PuppetMuscle* m : puppet->gameObject().GetComponentsInChildren<PuppetMuscle>(true))
      if (m->part != Muscle::head)
        for (MeshRenderer* r : m->gameObject().GetComponentsInChildren<MeshRenderer>(true))
          if (r->transform().parent() == &m->transform()) mesh.emplace_back(r);
  // The puppet's lose-balance event is this runner's.
  if (BehaviourPuppet* balance = root.GetComponentInChildren<BehaviourPuppet>(true)) {
    // The listener holds a Ref and tests it before the call, instead of relying on a raw this that
    // may be gone when the event fires.
    Ref<UserControlThirdPerson> eu(this);
    balance->onLoseBalance.AddListener([eu] {
      if (eu) eu->LoseBalance();
    });
  }

  // One tap reaches the whole crowd at once; a separate delay of 1 to 199 ms per runner spreads
  // the jumps out.
  myDelay = Random::Range(0.001f, 0.199f);
  if (emoji) emoji->gameObject().SetActive(false);
  if (espera) {
    if (animator) animator->SetTrigger("Esperar");
    colorUse = colorWait;
    AplicaCor(colorUse);
    if (puppet) puppet->mode = PuppetMode::disabled;
  } else {
    colorUse = colorNormal;
    AplicaCor(colorUse);
  }
  // Must follow the mesh search above, because it sets the look on the materials of that list.
  UpdateOptions();
}

void UserControlThirdPerson::AplicaCor(vec4 cor) {
  // The materials no longer match the settled colour, so EaseColour has to start work again. Near
  // relies on this: it paints colorNear but leaves colorUse alone, and the runner then fades back.
  corAssentada_.reset();
  for (const auto& r : mesh)
    if (r)
      if (Material* m = r->material()) m->color = vec4(vec3(cor), 1);
}

void UserControlThirdPerson::UpdateOptions() {
  if (blobShadow) {
    blobShadow->SetActive(GameManager::useBlobShadow);
    if (GameManager::useBlobShadow) BlobShadow();
  }
  const Look look = GameManager::useOutline ? shaderOutline : shaderSimple;
  for (const auto& r : mesh)
    if (r)
      if (Material* m = r->material()) m->look = look;
  // A waiting runner returns from Update before the colour easing, so its colour is set directly.
  if (espera) {
    colorUse = colorWait;
    AplicaCor(colorUse);
  }
}

// ---- each frame ----

void UserControlThirdPerson::Update() {
  // Runs ahead of the early returns below, so the emoji shown on arrival is still hidden when its
  // time is up.
  if (emoji && emojiRestante_ > 0) {
    emojiRestante_ -= Time::deltaTime();
    if (emojiRestante_ <= 0) emoji->gameObject().SetActive(false);
  }
  // Repeated each frame until StartMe clears espera, so nothing else can wake the puppet of a
  // waiting runner for long.
  if (espera) {
    if (puppet) puppet->mode = PuppetMode::disabled;
    return;
  }
  if (scaleMe) transform().SetPosition(positionStay);
  // Tested before final and completou, so a runner in the final part keeps taking input. Entrada
  // raises nearFactor after using it, and setting it again here holds the speed at 0.95.
  if (parteFinal) {
    nearFactor = 0.95f;
  } else if (puxarFinal) {
    // Called again on later frames until the object is gone; removido_ makes the repeats harmless.
    JoinedLeader();
  } else if (final || completou) {
    return;
  }

  EaseColour(Time::deltaTime());
  Entrada();
}

void UserControlThirdPerson::EaseColour(float dt) {
  const vec3 target(colorUse);
  // Once settled, the materials are left alone until colorUse changes or AplicaCor resets the
  // mark.
  if (corAssentada_ == target) return;
  // Within a ten-thousandth (far below a step of an 8-bit channel) the colour is there.
  bool there = true;
  for (const auto& r : mesh) {
    if (!r) continue;
    Material* m = r->material();
    if (!m) continue;
    // Closes a share dt of the remaining gap: at 0.02 s a gap of 0.5 shrinks to 0.49. The clamp
    // stops a frame longer than a second from overshooting.
    const vec3 c = glm::mix(vec3(m->color), target, std::clamp(dt, 0.0f, 1.0f));
    m->color = vec4(c, 1);
    there = there && glm::all(glm::lessThan(glm::abs(c - target), vec3(1e-4f)));
  }
  if (!there) return;
  // Easing by shares only approaches the target, so the last tiny gap is closed by writing the
  // exact colour.
  for (const auto& r : mesh)
    if (r)
      if (Material* m = r->material()) m->color = vec4(target, 1);
  corAssentada_ = target;
}

void UserControlThirdPerson::Entrada() {
  const float dt = Time::deltaTime();
  float h = 0, v = 0;
  if (autoControl) {
    h = velocityHorizontal;
    v = velocityVertical;
    // state.jump is not written in this branch, so a jump set by Pular survives the frames in
    // between. Each tap starts its own routine.
    if (Input::GetMouseButtonDown(0) && playing) {
      ++pulosPedidos_;
      StartRoutine(Pular());
    }
  } else {
    state.crouch = canCrouch && Input::GetKey(Key::c);
    state.jump = canJump && Input::GetButton("Jump");
    h = Input::GetAxisRaw("Horizontal");
    v = Input::GetAxisRaw("Vertical");
  }

  const quat heading = guia ? guia->transform().rotation() : quat(1, 0, 0, 0);
  const vec3 up = transform().rotation() * vec3(0, 1, 0);
  vec3 move(0);
  // Normalising a zero vector would divide by zero. With input, it also keeps diagonals from being
  // faster than straight runs.
  if (h != 0 || v != 0) {
    move = heading * glm::normalize(vec3(h, 0, v));
    // Removes the part along the runner's up, so a tilted heading (the camera, for instance) gives
    // no push into the ground. If nothing is left, the runner stands still.
    move -= up * glm::dot(move, up);
    move = glm::length(move) > 1e-6f ? glm::normalize(move) : vec3(0);
  }
  // LeftShift swaps the gait (walk, or run when walking by default). A slower crowd changes
  // how the gaps play, so the key is a development one.
  const bool andar = walkByDefault != Input::GetDevKey(Key::leftShift);
  move *= andar ? 0.5f : 1.0f;
  move *= nearFactor;
  // Recovers by 1 per second: after a push to 0.85 full speed is back in about 0.15 s.
  if (nearFactor < 1) nearFactor = std::min(1.0f, nearFactor + dt);
  state.move = move;
  // A point 100 units ahead along the heading, so the runner faces along the path even while it
  // moves sideways.
  state.lookPos = transform().position() + heading * vec3(0, 0, 1) * 100.0f;
  EnviaEstado();
}

void UserControlThirdPerson::EnviaEstado() {
  if (!characterMotor) return;
  characterMotor->input.move = state.move;
  characterMotor->input.lookPos = state.lookPos;
  characterMotor->input.crouch = state.crouch;
  characterMotor->input.jump = state.jump;
}

Routine UserControlThirdPerson::Pular() {
  if (myDelay > 0) co_await WaitSeconds(myDelay);
  // Tested after the wait, since another tap's routine may have made the final jump meanwhile.
  if (didFinalJump) {
    Log("** UNIQUE FINAL JUMP - DETECTED!");
    co_return;
  }
  state.jump = true;
  EnviaEstado();
  // A tap in mid-air still sends the request, but it plays no effect and does not use up the
  // leader's single final jump.
  if (characterMotor && characterMotor->onGround) {
    if (controle && controle->efeitos && controle->efeitos->EfeitoJump)
      controle->efeitos->EfeitoJump->Criar(transform().position(), vec3(0));
    if (leader) {
      didFinalJump = true;
      if (controle) controle->SomFinalJump();
    }
  }
  // The request is held past the frame's end and on to a fixed step; cleared at once, it could
  // vanish before the physics step came round.
  co_await EndOfFrame();
  co_await NextFixedStep();
  state.jump = false;
  EnviaEstado();
}

// ---- physics step ----

void UserControlThirdPerson::FixedUpdate() {
  if (espera) return;
  const float dt = Time::fixedDeltaTime();
  if (scaleMe) {
    // Read back from the puppet each step, so growth goes on from its real size.
    if (puppetSizer) scaleActual = puppetSizer->masterScale;
    // The rate is the remaining gap kept between 2 and 5 per second: a gap of 8 grows at 5, a gap
    // of 3 at 3, and the last stretch at 2, so growth does not crawl towards its end.
    scaleChangeFactor = std::clamp(scaleTarget - scaleActual, 2.0f, 5.0f);
    scaleActual += scaleChangeFactor * dt;
    if (puppetSizer) puppetSizer->masterScale = scaleActual;
    // Both transform and body are pinned and the velocity is cleared, or gravity and contacts
    // would shift the runner while it grows.
    transform().SetPosition(positionStay);
    if (rb) {
      rb->SetPosition(positionStay);
      rb->SetVelocity(vec3(0));
    }
    if (scaleActual >= scaleTarget - 0.1f) {
      Log("<PLAYER> ScaleMe end: {}", scaleActual);
      scaleMe = false;
      if (characterMotor) {
        // Jump strength follows the size reached: scale 1 gives 9, scale 2 gives 12 and scale 4
        // gives 18.
        characterMotor->jumpPower = (scaleActual * 0.5f + 1) * 6;
        characterMotor->airSpeed = characterMotor->jumpPower;
      }
    }
    return;
  }
  if (puxarFinal) {
    // As a trigger the capsule gives no solid contact, so a runner pulled to the leader does not
    // shove others.
    if (collider) collider->isTrigger = true;
    return;
  }

  const vec3 pos = transform().position();
  const vec3 right = transform().rotation() * vec3(1, 0, 0);
  if (autoControl && playing) {
    RaycastHit hit;
    const vec3 forward = transform().rotation() * vec3(0, 0, 1);
    // The ray starts one unit above the position, clear of the ground at the feet.
    visionObstacle = Physics::Raycast(pos + vec3(0, 1, 0), forward, hit, visionDist, maskVision);
    obstacle = visionObstacle ? &hit.gameObject() : nullptr;
  }
  bool move = false;
  vec3 destino = pos;
  // The three causes do not add up: a limit replaces a neighbour's push, and either replaces this
  // step to the right.
  if (visionObstacle) {
    destino = pos + right * lateralVelo * dt;
    move = true;
  }
  if (limite) {
    destino = pos + right * lateralVelo * static_cast<float>(limiteLado) * dt;
    move = true;
    // The flags last one step; the trigger callbacks set them again while contact lasts. Dropping
    // near as well keeps a neighbour's push from working against the limit.
    limite = false;
    near = false;
  } else if (near) {
    // With lateralVelo 2, a step of 0.02 s and side -1, the runner moves 0.04 to its left.
    destino = pos + right * lateralVelo * static_cast<float>(nearSide) * dt;
    move = true;
    near = false;
  }
  if (move && rb) rb->MovePosition(destino);
}

void UserControlThirdPerson::LateUpdate() {
  // Placed after the frame's Update calls, so the shadow follows the position the runner has ended
  // up at.
  if (autoControl && playing) BlobShadow();
}

void UserControlThirdPerson::BlobShadow() {
  if (!GameManager::useBlobShadow || !blobShadow) return;
  RaycastHit hit;
  const vec3 down = transform().rotation() * vec3(0, -1, 0);
  if (Physics::Raycast(transform().position() + vec3(0, 1, 0), down, hit, Physics::kInfinity,
                       maskGround)) {
    // Raised 0.1 so that it does not sink into or flicker with the ground. When the ray hits
    // nothing, the shadow stays where it was.
    blobShadow->transform().SetPosition(hit.point + vec3(0, 0.1f, 0));
    // The shadow's forward axis goes along the ground normal, so it lies flat on slopes, and the
    // runner's forward fixes its turn.
    blobShadow->transform().SetRotation(
        LookRotation(hit.normal, transform().rotation() * vec3(0, 0, 1)));
  }
}

// ---- trigger volumes ----

void UserControlThirdPerson::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Agua")) {
    if (controle && controle->efeitos && controle->efeitos->EfeitoSplashWater)
      controle->efeitos->EfeitoSplashWater->Criar(transform().position(), vec3(0));
    // Set before RemoveMe, which reads it to leave out the ordinary loss effect after the splash.
    wasWater = true;
    RemoveMe();
  } else if (o.CompareTag("Final")) {
    if (final) return;  // one arrival per runner, however many of its colliders enter
    final = true;
    if (animator) animator->SetTrigger("Fim");
    if (controle) controle->VenceLevel();
    EmojiPlay();
  } else if (o.CompareTag("Linha")) {
    // StartMe clears espera, so touching the line again does not start the runner twice.
    if (espera) StartMe();
  } else if (o.CompareTag("ParteFinal")) {
    int n = 0;
    if (!NumeroDaZona(o.name, n))
      LogWarningOnce("crowd-zona-" + o.name,
                     "<<PLAYER>> ParteFinal volume '" + o.name +
                         "' is not a decimal number: counted as zone 0");
    // Called even for an unreadable name, with n still 0, so the landing is completed all the
    // same.
    CompletaPuloFinal(n);
  }
}

void UserControlThirdPerson::OnTriggerStay(Collider& other) {
  if (!playing) return;
  GameObject& o = other.gameObject();
  if (o.CompareTag("LimiteD")) {
    limite = true;
    // The side points away from the limit: -1 is the runner's left, 1 its right.
    limiteLado = -1;
  } else if (o.CompareTag("LimiteE")) {
    limite = true;
    limiteLado = 1;
  }
}

// ---- what happens to a runner ----

void UserControlThirdPerson::RemoveMe() {
  if (removido_) return;  // lost once, whatever else it touches while it fades
  removido_ = true;
  // Only the target changes; the colour eases towards it during the three seconds before the
  // object goes.
  colorUse = colorOut;
  if (puppet) puppet->state = PuppetState::dead;
  if (controle) controle->RemovePlayer(*this);
  if (!wasWater && controle && controle->efeitos && controle->efeitos->EfeitoMorre)
    controle->efeitos->EfeitoMorre->Criar(transform().position() + vec3(0, 1.5f, 0), vec3(0));
  if (GameManager::vibrate) Vibration::Vibrate(20);
  StartRoutine(DestroiDepois(3));
}

Routine UserControlThirdPerson::DestroiDepois(float segundos) {
  co_await WaitSeconds(segundos);
  Destroy(raiz());
}

void UserControlThirdPerson::LoseBalance() {
  // Runners being pulled in, in the final part, leading or growing may stumble without being lost.
  if (puxarFinal || parteFinal || leader || scaleMe) return;
  Log("<<PLAYER>> :: Lose Balance - REMOVE: {}", raiz().name);
  RemoveMe();
  // Cleared even if RemoveMe returned early, so a runner already lost in water also stops steering
  // itself.
  playing = false;
  autoControl = false;
}

void UserControlThirdPerson::StartMe() {
  if (animator) {
    animator->SetInt("Random", Random::Range(0, 2));
    animator->SetTrigger("Start");
  }
  EmojiPlay();
  if (puppet) puppet->mode = PuppetMode::active;
  velocityVertical = 1;
  playing = true;
  autoControl = true;
  // Update would switch the puppet off again on the next frame if this stayed set.
  espera = false;
  colorUse = colorNormal;
  // Called last, so the controller receives a runner that is already playing.
  if (controle) controle->AddPlayer(*this);
}

void UserControlThirdPerson::CompletaPuloFinal(int n) {
  if (completou) return;
  if (controle && controle->efeitos && controle->efeitos->EfeitoGroundEnd)
    controle->efeitos->EfeitoGroundEnd->Criar(transform().position() + vec3(0, 0.3f, 0),
                                              vec3(-90, 0, 0));
  Log("<<PLAYER>> CompletaPuloFinal num: {}", n);
  final = true;
  if (animator) animator->SetTrigger("Completou");
  playing = false;
  autoControl = false;
  completou = true;
  // The flags are set first, so the controller sees a runner that has finished, and completou
  // keeps a second zone from counting.
  if (controle) controle->CompletaParteFinal(n);
}

void UserControlThirdPerson::JoinedLeader() {
  if (removido_) return;
  removido_ = true;
  Log("<<PLAYER>> :: JOINED- REMOVE: {}", raiz().name);
  if (controle && controle->efeitos && controle->efeitos->EfeitoFinalJoin)
    controle->efeitos->EfeitoFinalJoin->Criar(transform().position(), vec3(0));
  // Reported before the destroy, while the runner still exists.
  if (controle) controle->JoinedLeader();
  Destroy(raiz());
}

void UserControlThirdPerson::Near(int lado) {
  AplicaCor(colorNear);
  nearFactor = 0.85f;
  near = true;
  nearSide = lado;
}

void UserControlThirdPerson::EmojiPlay() {
  if (!emoji || emojiList.empty()) return;
  // The upper bound is the list's size, so the index is valid only because the integer Range
  // leaves that bound out: three sprites give 0 to 2.
  emoji->sprite = emojiList[static_cast<size_t>(Random::Range(0, static_cast<int>(emojiList.size())))];
  emoji->gameObject().SetActive(true);
  emojiRestante_ = emojiTempo;
}

void UserControlThirdPerson::GoFinal() {
  if (!animator) return;
  // Starts the running animation only; playing and autoControl are left to the caller.
  animator->SetInt("Random", Random::Range(0, 2));
  animator->SetTrigger("Start");
}

void UserControlThirdPerson::FinalStop() {
  if (animator) animator->SetTrigger("Esperar");
  playing = false;
  autoControl = false;
}

void UserControlThirdPerson::SavePos() {
  // Call this before ScaleMe: Update and FixedUpdate pin the growing runner to this position, and
  // an old value would make it jump there.
  positionStay = transform().position();
  rotationStay = transform().rotation();
}

void UserControlThirdPerson::ScaleMe() {
  // Growth itself happens in FixedUpdate, so scaleTarget should be set before the next physics
  // step.
  scaleMe = true;
}

void UserControlThirdPerson::Rebuild() {
  if (!puppet) return;
  // Snapped before it is made active, so the muscles start from the animated pose and need not
  // haul the body back to it.
  puppet->SnapToPose();
  puppet->mode = PuppetMode::active;
}

void UserControlThirdPerson::SetPuppetPassable() {
  if (!puppet) return;
  // Triggers still report contacts but no longer block, so other bodies can pass through the
  // puppet.
  for (Collider* c : puppet->gameObject().GetComponentsInChildren<Collider>(true)) c->isTrigger = true;
}

// ---- side volumes ----

void NearTrigger::Reflect(TypeBuilder<NearTrigger>& t) {
  t.Field("mySide", &NearTrigger::mySide);
}

namespace {
void Empurra(Collider& other, int lado) {
  if (!other.gameObject().CompareTag("Player")) return;
  // The component must sit on the same object as the collider; a tagged object without it is
  // ignored.
  if (auto* runner = other.gameObject().GetComponent<UserControlThirdPerson>()) runner->Near(lado);
}
}  // namespace

void NearTrigger::OnTriggerEnter(Collider& other) {
  Empurra(other, mySide);
}
void NearTrigger::OnTriggerStay(Collider& other) {
  // FixedUpdate clears near on each step it handles, so the push has to be renewed while the
  // contact lasts.
  Empurra(other, mySide);
}

}  // namespace hop
