#pragma once
// The date-time form of the "install" key: when the game was first launched.
//
// Stored as the signed decimal text of a 64-bit binary form: the top two bits are the kind
// (binary 10 = local time) and the low 62 bits a tick count of 100 ns since 0001-01-01 00:00
// UTC. A local time is written converted to UTC and read back converted to local time with the
// offset of the reading, so a span between the stored moment and "now" is real elapsed time even
// when the device's zone or daylight saving changed in between. The local kind sets the top bit,
// so the text is a negative number.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hop {

inline constexpr std::int64_t kTicksPorSegundo = 10'000'000;
inline constexpr std::int64_t kTicksPorMinuto = 60 * kTicksPorSegundo;
inline constexpr std::int64_t kTicksPorHora = 60 * kTicksPorMinuto;
inline constexpr std::int64_t kTicksPorDia = 24 * kTicksPorHora;
// Ticks at 1970-01-01 00:00.
inline constexpr std::int64_t kTicksEpocaUnix = 621'355'968'000'000'000;
// Last tick of 9999-12-31.
inline constexpr std::int64_t kTicksMaximo = 3'155'378'975'999'999'999;

// A wall-clock date-time in the device's zone, in ticks since 0001-01-01 00:00 local.
struct DataHoraLocal {
  std::int64_t ticks = 0;
  auto operator<=>(const DataHoraLocal&) const = default;
};

// One reading of the device clock: the instant and the zone's offset at that instant.
struct Relogio {
  std::int64_t utc = 0;     // ticks since 0001-01-01 00:00 UTC
  std::int64_t offset = 0;  // local time minus UTC, in ticks

  // The system clock and the system zone, now.
  [[nodiscard]] static Relogio Agora();
  [[nodiscard]] DataHoraLocal Local() const { return {utc + offset}; }
};

// The binary form of a local date-time, converted to UTC with `offset` (local minus UTC).
[[nodiscard]] std::int64_t ParaBinario(DataHoraLocal local, std::int64_t offset);

// A binary form read back as local time with `offset`. A UTC-kind value is converted the same
// way; an unspecified-kind value is taken as local already. Nothing for a tick count outside
// years 1 to 9999.
[[nodiscard]] std::optional<DataHoraLocal> DeBinario(std::int64_t binario, std::int64_t offset);

// The stored text of "install" for a local date-time, and the reverse. Reading gives nothing
// for an empty text (never written), for anything but a whole decimal number, and for a value
// DeBinario refuses.
[[nodiscard]] std::string TextoDataHora(DataHoraLocal local, std::int64_t offset);
[[nodiscard]] std::optional<DataHoraLocal> LerDataHora(std::string_view texto, std::int64_t offset);

// The span from one local date-time to a later one, each part with its fraction dropped
// (toward zero, so a negative span after a clock change gives negative parts).
struct Intervalo {
  int dias = 0;            // whole days
  std::int64_t horas = 0;  // total hours
  int minutos = 0;         // the minutes component, -59..59
};
[[nodiscard]] Intervalo IntervaloEntre(DataHoraLocal de, DataHoraLocal ate);

}  // namespace hop
