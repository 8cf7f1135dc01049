#pragma once
// The menus' share routine (the main menu's and the in-run menus' TakeScreenshotAndShare await
// it): at the end of the frame it reads the drawn screen, writes it as "shared img.png" in the
// temporary cache folder (replacing the last one) and opens the share sheet with the subject
// "shareTitulo" and the message "shareText". The sheet's answer is only logged:
// "Share result: <result>, selected app: <target>".
#include <filesystem>

#include "platform/core/Routine.h"

namespace hop {

inline constexpr const char* kArquivoCompartilhado = "shared img.png";

[[nodiscard]] Routine CompartilhaTela();

// Where the shared picture goes: the temporary cache folder's "shared img.png".
[[nodiscard]] std::filesystem::path ArquivoCompartilhado();

}  // namespace hop
