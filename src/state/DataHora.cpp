/*
 * Reads the device clock and turns local times into the stored number and back. ParaBinario and
 * DeBinario undo each other when given the same offset; a different offset shifts the result by
 * the difference. The text functions wrap these two.
 */
#include "state/DataHora.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace hop {
namespace {

constexpr std::uint64_t kMascaraTicks = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr std::uint64_t kTipoLocal = 0x8000'0000'0000'0000ull;  // either local kind (10 or 11)
constexpr std::uint64_t kTipoUtc = 0x4000'0000'0000'0000ull;
constexpr std::int64_t kTetoTicks = 0x4000'0000'0000'0000ll;  // 2^62

}  // namespace

Relogio Relogio::Agora() {
  const auto agora = std::chrono::system_clock::now();
  const auto desdeUnix =
      std::chrono::duration_cast<std::chrono::microseconds>(agora.time_since_epoch()).count();
  const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
  std::tm local{};
  localtime_r(&segundos, &local);
  // One microsecond is ten ticks. The offset comes from the same reading, so the two fields agree
  // across a daylight saving change.
  return {kTicksEpocaUnix + desdeUnix * 10,
          static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPorSegundo};
}

std::int64_t ParaBinario(DataHoraLocal local, std::int64_t offset) {
  std::int64_t utc = local.ticks - offset;
  // A local moment early on 0001-01-01 east of Greenwich is before the tick origin in UTC; it
  // wraps into the top of the 62-bit range, where DeBinario unwraps it.
  if (utc < 0) utc += kTetoTicks;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(utc) | kTipoLocal);
}

std::optional<DataHoraLocal> DeBinario(std::int64_t binario, std::int64_t offset) {
  const auto bits = static_cast<std::uint64_t>(binario);
  auto ticks = static_cast<std::int64_t>(bits & kMascaraTicks);
  std::int64_t local = ticks;
  if ((bits & kTipoLocal) != 0) {
    // Offsets are under a day, so wrapped values lie in the last day below 2^62. Local tick 0 at
    // one hour east is stored as 2^62 - 36,000,000,000 and comes back to 0.
    if (ticks > kTetoTicks - kTicksPorDia) ticks -= kTetoTicks;
    local = ticks + offset;
  } else if ((bits & kTipoUtc) != 0) {
    local = ticks + offset;
  }
  if (local < 0 || local > kTicksMaximo) return std::nullopt;
  return DataHoraLocal{local};
}

std::string TextoDataHora(DataHoraLocal local, std::int64_t offset) {
  return std::to_string(ParaBinario(local, offset));
}

std::optional<DataHoraLocal> LerDataHora(std::string_view texto, std::int64_t offset) {
  std::int64_t binario = 0;
  const char* fim = texto.data() + texto.size();
  const auto [ate, erro] = std::from_chars(texto.data(), fim, binario);
  // Stopping before the end means trailing characters, as in "12a".
  if (texto.empty() || erro != std::errc() || ate != fim) return std::nullopt;
  return DeBinario(binario, offset);
}

Intervalo IntervaloEntre(DataHoraLocal de, DataHoraLocal ate) {
  // For 25 h 30 min this gives 1 day, 25 hours and 30 minutes: the hours include the days.
  const std::int64_t span = ate.ticks - de.ticks;
  return {static_cast<int>(span / kTicksPorDia), span / kTicksPorHora,
          static_cast<int>((span / kTicksPorMinuto) % 60)};
}

}  // namespace hop
