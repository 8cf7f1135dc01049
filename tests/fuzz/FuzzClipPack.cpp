// The clip pack: whatever the bytes, reading one never reads past them nor accepts a clip the
// JSON reader would refuse (ClipPack::Read checks each clip against Clip.h's rules).
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/anim/ClipPack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)hop::ClipPack::Read(bytes, why);
  return 0;
}
