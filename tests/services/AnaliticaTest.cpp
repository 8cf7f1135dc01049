// Analytics: every event's JSON line with its values in order, its log line, the publisher's
// calls, the order of the three within an event, and a file that cannot be written.
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "services/AnalyticsCentral.h"
#include "ServicosFixture.h"

namespace hop {
namespace {

using ordered = nlohmann::ordered_json;

// "YYYY-MM-DDTHH:MM:SS.mmmZ"
bool Relogio(const std::string& t) {
  // In the pattern, 'd' stands for one digit and each other character must match itself. The
  // pattern has 24 characters.
  const std::string forma = "dddd-dd-ddTdd:dd:dd.dddZ";
  // The lengths are compared first, so that forma[i] stays in range in the loop below.
  if (t.size() != forma.size()) return false;
  // Only the shape is checked, not the ranges: an hour of 99 would pass. The cast is needed
  // because std::isdigit is undefined for negative char values.
  for (size_t i = 0; i < t.size(); ++i)
    if (forma[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != forma[i])
      return false;
  return true;
}

class AnaliticaTest : public ServicosFixture {
 protected:
  void SetUp() override {
    // The base goes first: it makes the data folder and points the services at it before an engine
    // exists.
    ServicosFixture::SetUp();
    Motor();
    central = &engine_->CreateObject("Analytics").AddComponent<AnalyticsCentral>();
  }
  AnalyticsCentral* central = nullptr;
};

// All cases run on one component and append to the same two files, so each case looks at the last
// line and at how many lines there are.
TEST_F(AnaliticaTest, EachEventWritesItsLineWithItsValuesInOrder) {
  struct Caso {
    std::function<void(AnalyticsCentral&)> chamar;
    const char* evento;
    const char* valores;  // JSON, in the order sent
    const char* log;
    const char* publicador;  // the publisher's line without its times, or null
  };
  // The values are compared as text, so 2 and 2.0 differ: FinishMap's Count is an integer, while
  // the publisher's score is a float.
  const Caso casos[] = {
      {[](auto& a) { a.EventoIniciaMapa(3); }, "StartMap", R"({"Map":3})",
       "<ANALY> Evento: StartMap : 3", R"({"call":"gameStarted","level":"3"})"},
      {[](auto& a) { a.EventoCompletaMapa(4, 2, 75); }, "FinishMap",
       R"({"Map":4,"Count":2,"Time":75})", "<ANALY> Evento: FinishMap 4 Guys: 2 Seconds: 75",
       R"({"call":"gameFinished","levelCompleted":true,"score":2.0,"level":"4","extra":null})"},
      {[](auto& a) { a.EventoCompraModelo(2, 50, "Faísca"); }, "CompraModelo",
       R"({"Numero":2,"Estrelas":50,"Nome":"Faísca"})",
       "<ANALY> Evento: CompraModelo Faísca estrelas: 50", nullptr},
      {[](auto& a) { a.EventoFimJogo(321); }, "FimJogo", R"({"Estrelas":321})",
       "<ANALY> Evento: FimJogo ! Estrelas: 321", nullptr},
      {[](auto& a) { a.EventoDia1(5, 40); }, "Dia1", R"({"Mapa":5,"Estrelas":40})",
       "<ANALY> Evento: Dia1 Mapa: 5 estrelas: 40", nullptr},
      {[](auto& a) { a.EventoDia3(7, 80); }, "Dia3", R"({"Mapa":7,"Estrelas":80})",
       "<ANALY> Evento: Dia3 Mapa: 7 estrelas: 80", nullptr},
      {[](auto& a) { a.EventoDia5(9, 120); }, "Dia5", R"({"Mapa":9,"Estrelas":120})",
       "<ANALY> Evento: Dia5 Mapa: 9 estrelas: 120", nullptr},
      {[](auto& a) { a.EventoAdsModelo(3, "Trovão"); }, "AdsPorModelo",
       R"({"Numero":3,"Nome":"Trovão"})", "<ANALY> Evento: AdsPorModelo 3", nullptr},
  };
  // Publisher lines expected so far: 1 after StartMap, 2 after FinishMap, and still 2 through the
  // six events that have no publisher call.
  size_t publicadas = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.evento);
    // A new capture for each case, so that an earlier event's line cannot satisfy this one's
    // check.
    LogCapture log;
    c.chamar(*central);
    const auto linhas = Linhas("analytics.jsonl");
    // back() on an empty vector is undefined, so an empty file must stop the test here.
    ASSERT_FALSE(linhas.empty());
    const ordered linha = ordered::parse(linhas.back());
    EXPECT_EQ(linha["event"], c.evento);
    // ordered_json keeps the keys as they were written, so comparing the dumps also catches values
    // sent in another order.
    EXPECT_EQ(linha["values"].dump(), ordered::parse(c.valores).dump());
    EXPECT_TRUE(linha["gameTime"].is_number());
    EXPECT_TRUE(Relogio(linha["wallTime"].get<std::string>())) << linha["wallTime"];
    EXPECT_EQ(linha["session"], analytics::SessionId());
    EXPECT_TRUE(log.Contains(c.log)) << c.log;

    const auto pub = Linhas("publisher.jsonl");
    if (c.publicador) {
      ASSERT_EQ(pub.size(), ++publicadas);
      ordered p = ordered::parse(pub.back());
      // These three change from run to run. They are checked for presence and then erased, so that
      // the rest can be compared exactly.
      for (const char* k : {"gameTime", "wallTime", "session"}) {
        EXPECT_TRUE(p.contains(k));
        p.erase(k);
      }
      EXPECT_EQ(p.dump(), ordered::parse(c.publicador).dump());
    } else {
      EXPECT_EQ(pub.size(), publicadas);
    }
  }
  // One line per case, so no event wrote two.
  EXPECT_EQ(Linhas("analytics.jsonl").size(), std::size(casos));
}

// Records each call as a log line, to see the order of the three parts of an event.
struct Gravador : analytics::EngineAnalytics, analytics::PublisherAnalytics {
  void CustomEvent(const std::string& name, const analytics::Values&) override {
    Log("engine {}", name);
  }
  void GameStarted(const std::string& level) override { Log("publisher started {}", level); }
  void GameFinished(bool, float score, const std::string& level,
                    const analytics::Values*) override {
    Log("publisher finished {} {}", level, score);
  }
};

TEST_F(AnaliticaTest, TheCustomEventComesFirstThenTheLogLineThenThePublisher) {
  // One object plays both roles and writes to the one log, which puts the engine call, the log
  // line and the publisher call in a single sequence.
  auto gravador = std::make_shared<Gravador>();
  analytics::SetEngine(gravador);
  analytics::SetPublisher(gravador);
  LogCapture log;
  central->EventoIniciaMapa(6);
  central->EventoCompletaMapa(6, 11, 48);
  // The recorder is set globally, not on the component, so it is taken out again before the test
  // ends.
  analytics::SetEngine(nullptr);
  analytics::SetPublisher(nullptr);
  const std::vector<std::string> esperado = {
      "engine StartMap", "<ANALY> Evento: StartMap : 6", "publisher started 6",
      "engine FinishMap", "<ANALY> Evento: FinishMap 6 Guys: 11 Seconds: 48",
      "publisher finished 6 11"};
  // The whole list is compared: a swapped, missing or additional line fails.
  EXPECT_EQ(log.Lines(), esperado);
}

TEST_F(AnaliticaTest, AFileThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
  // The data folder is a file: nothing can be written under it.
  std::ofstream(pasta_ / "arquivo") << "x";
  services::SetDataFolder(pasta_ / "arquivo");
  LogCapture log;
  central->EventoFimJogo(1);
  central->EventoFimJogo(2);
  int erros = 0;
  // The comparison adds 1 for a line that holds the text and 0 for any other.
  for (const std::string& l : log.Lines()) erros += l.find("<ANALY> cannot write") != std::string::npos;
  EXPECT_EQ(erros, 1);  // once, and not again while it keeps failing
  EXPECT_TRUE(log.Contains("<ANALY> Evento: FimJogo ! Estrelas: 2"));
  services::SetDataFolder(pasta_ / "dados");
  central->EventoFimJogo(3);
  EXPECT_TRUE(log.Contains("analytics.jsonl is written again"));
  // Events 1 and 2 were dropped, not kept for later: only event 3 is in the file.
  EXPECT_EQ(Linhas("analytics.jsonl").size(), 1u);
}

}  // namespace
}  // namespace hop
