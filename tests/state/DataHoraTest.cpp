#include <gtest/gtest.h>

#include "state/DataHora.h"

namespace hop {
namespace {

// 2024-01-01 00:00 as ticks since 0001-01-01 (738885 days).
constexpr std::int64_t kAnoNovo2024 = 738'885 * kTicksPorDia;

TEST(DataHora, LocalTimeIsStoredAsNegativeTextOfUtcTicksWithLocalKind) {
  // Midnight local in a zone three hours ahead of UTC is 21:00 UTC the day before.
  const std::int64_t offset = 3 * kTicksPorHora;
  const std::string texto = TextoDataHora({kAnoNovo2024}, offset);

  const std::int64_t utc = kAnoNovo2024 - offset;
  const auto esperado = static_cast<std::int64_t>(static_cast<std::uint64_t>(utc) | (1ull << 63));
  EXPECT_EQ(texto, std::to_string(esperado));
  EXPECT_EQ(texto.front(), '-');
  EXPECT_EQ(LerDataHora(texto, offset), DataHoraLocal{kAnoNovo2024});
}

TEST(DataHora, SpanSinceInstallIsElapsedTimeWhateverTheOffsets) {
  const std::int64_t instalado = kAnoNovo2024 + 17 * kTicksPorMinuto;  // UTC instant of install
  const std::int64_t offsets[] = {0, 3 * kTicksPorHora, -5 * kTicksPorHora,
                                  5 * kTicksPorHora + 30 * kTicksPorMinuto, 14 * kTicksPorHora};
  for (std::int64_t naInstalacao : offsets) {
    for (std::int64_t agora : offsets) {
      const Relogio relogioInstalacao{instalado, naInstalacao};
      const std::string texto = TextoDataHora(relogioInstalacao.Local(), relogioInstalacao.offset);

      // Read back 30 hours 45 minutes later, maybe in another zone or after a DST change.
      const Relogio relogioAgora{instalado + 30 * kTicksPorHora + 45 * kTicksPorMinuto, agora};
      const auto lido = LerDataHora(texto, relogioAgora.offset);
      ASSERT_TRUE(lido);
      EXPECT_EQ(lido->ticks, instalado + agora);  // the same instant, shown in today's zone
      const Intervalo desde = IntervaloEntre(*lido, relogioAgora.Local());
      EXPECT_EQ(desde.dias, 1) << naInstalacao << " " << agora;
      EXPECT_EQ(desde.horas, 30);
      EXPECT_EQ(desde.minutos, 45);
    }
  }
}

TEST(DataHora, SpanPartsDropTheirFractions) {
  struct Caso {
    std::int64_t span;
    int dias;
    std::int64_t horas;
    int minutos;
  };
  for (const Caso& c : {
           Caso{4 * kTicksPorHora + 59 * kTicksPorMinuto + kTicksPorMinuto - 1, 0, 4, 59},
           Caso{5 * kTicksPorHora, 0, 5, 0}, Caso{kTicksPorDia - 1, 0, 23, 59},
           Caso{8 * kTicksPorDia + 2 * kTicksPorHora, 8, 194, 0},
           Caso{-(kTicksPorHora + 30 * kTicksPorMinuto), 0, -1, -30},  // clock set back
       }) {
    const Intervalo i = IntervaloEntre({kAnoNovo2024}, {kAnoNovo2024 + c.span});
    EXPECT_EQ(i.dias, c.dias) << c.span;
    EXPECT_EQ(i.horas, c.horas) << c.span;
    EXPECT_EQ(i.minutos, c.minutos) << c.span;
  }
}

TEST(DataHora, UnreadableTextsGiveNothing) {
  for (const char* texto : {"", "abc", "123x", " -1", "99999999999999999999",
                            // unspecified kind, ticks past 9999-12-31
                            "4611686018427387903"}) {
    EXPECT_FALSE(LerDataHora(texto, 0)) << texto;
  }
}

TEST(DataHora, OtherKindsAreRead) {
  // Unspecified kind: the ticks are local already. UTC kind: converted like the local kind.
  EXPECT_EQ(DeBinario(kAnoNovo2024, kTicksPorHora), DataHoraLocal{kAnoNovo2024});
  EXPECT_EQ(DeBinario(kAnoNovo2024 | (1ll << 62), kTicksPorHora),
            DataHoraLocal{kAnoNovo2024 + kTicksPorHora});
}

TEST(DataHora, EarliestLocalMomentEastOfGreenwichRoundTrips) {
  const std::int64_t offset = 2 * kTicksPorHora;
  const DataHoraLocal cedo{kTicksPorHora};  // 0001-01-01 01:00 local is before the UTC origin
  EXPECT_EQ(DeBinario(ParaBinario(cedo, offset), offset), cedo);
}

TEST(DataHora, SystemClockIsNearTheUnixClock) {
  const Relogio agora = Relogio::Agora();
  EXPECT_GT(agora.utc, kAnoNovo2024);
  EXPECT_LE(std::abs(agora.offset), 14 * kTicksPorHora);
  EXPECT_EQ(LerDataHora(TextoDataHora(agora.Local(), agora.offset), agora.offset), agora.Local());
}

}  // namespace
}  // namespace hop
