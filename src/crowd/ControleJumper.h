#pragma once
// The crowd-level controller: one in each crowd-run scene. It finds the runners, starts the run
// from the crowd menus, keeps the crowd list and places the crowd marker at the crowd's average
// pelvis every frame, shows the crowd's progress along the level's path, answers taps with a
// jump sound, counts arrivals and losses, decides the loss and the start of the final part,
// runs the final part (the leader walks to `pontoFinal`, absorbs every other runner one every
// 0.1 s, grows, and gets the single final jump), records the result and loads maps.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "menus/MenusCorrida.h"
#include "platform/core/Routine.h"

namespace hop {

class AnalyticsCentral;
class AudioSource;
class CameraControl;
class InfoSave;
class MenuJumper;
class PoolingCentral;
class SplinePath;
class UserControlThirdPerson;

class ControleJumper : public Behaviour, public ControleCorrida {
 public:
  enum class Modo { menu, play, final };

  Modo modo = Modo::menu;
  Ref<MenuJumper> menu;
  Ref<InfoSave> infoSave;
  Ref<AnalyticsCentral> analyticsCentral;
  Ref<CameraControl> cameraControl;
  std::vector<Ref<UserControlThirdPerson>> players;
  Ref<PoolingCentral> efeitos;
  std::vector<Ref<UserControlThirdPerson>> listaPlayers;       // the crowd
  std::vector<Ref<UserControlThirdPerson>> listaPlayersGeral;  // every runner found at start
  int quantos = 0;
  int quantosPerdidos = 0;
  int quantosChegaram = 0;
  vec3 posMedia{0};
  int mapaAtual = 0;
  int ultimoMapaJogado = 0;
  float timeScale = 1.2f;
  Ref<GameObject> marcador;
  Ref<GameObject> guia;
  Ref<SplinePath> mainPath;
  float marcadorT = 0;
  float marcadorDistancia = 0;  // metres along mainPath to the crowd (inspection, scripts)
  float leaderDistancia = 0;    // metres along mainPath to the leader, in the final part
  std::vector<std::string> somJump;  // clip names
  std::string somFinalJump;
  Ref<AudioSource> som;
  float milisenconds = 0;
  int secondsPlaying = 0;
  float milisencondsFinal = 0;
  int timeWaitFinal = 0;
  Ref<UserControlThirdPerson> leader;
  Ref<UserControlThirdPerson> atualRag;
  Ref<GameObject> pontoFinal;
  float leaderScaleTarget = 1;
  bool parteFinalIniciada = false;  // the final-part routine has begun (it runs once)
  int estrelasFinal = 0;            // the star value of the landing, once won
  bool leaderPronto = false;        // the leader has been handed its final jump

  static void Reflect(TypeBuilder<ControleJumper>& t);

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void IniciaJogo();
  void VenceLevel();
  void CompletaParteFinal(int number);
  void RemovePlayer(UserControlThirdPerson& quem);
  void AddPlayer(UserControlThirdPerson& quem);
  void JoinedLeader();
  void PerdeLevel();
  void Reload();
  void LoadProximoMapa();
  void LoadMapNumber(int number) override;
  void PauseGame();
  void ResumeGame();
  void UpdateOptions() override;
  void SomJump();
  void SomFinalJump();
  // Starts the final-part routine; a second start while it runs is refused.
  void ParteFinal();

  // Whether the level was lost (the lose panel is up).
  [[nodiscard]] bool perdeu() const { return perdeu_; }

 private:
  Routine ParteFinalRotina();
  void Vibrar(int ms) const;
  void AfastaCamera();
  bool perdeu_ = false;
  // The camera's offset and height cap as the scene set them, kept when it turns to the leader.
  vec3 cameraOffset_{0};
  float cameraAlturaMax_ = 0;
  bool cameraNoLider_ = false;
};

}  // namespace hop

HOP_ENUM(hop::ControleJumper::Modo, menu, play, final)
