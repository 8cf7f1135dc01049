#pragma once
// What the game asks of the device's share sheet: share files with a subject and a message,
// and hear back the result and the chosen target. A phone's native sheet can stand behind
// this interface; the shipped back end is the local share panel (SharePanel below): an in-game
// panel with the picture, the subject and the message, and three choices: "Open folder" (opens
// the file's folder through the system), "Copy path" (the file's path to the clipboard) and
// "Cancel".
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::share {

enum class ShareResult { Unknown, Shared, NotShared };
[[nodiscard]] const char* ResultName(ShareResult result);

struct ShareRequest {
  std::vector<std::filesystem::path> files;
  std::string subject;
  std::string text;
  // Called once, when the sheet closes; `target` names the choice ("" for none).
  std::function<void(ShareResult result, const std::string& target)> onResult;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void Share(ShareRequest request) = 0;
};

// The sheet the game uses: the one set with SetSheet, else the local panel.
[[nodiscard]] ShareSheet& Sheet();
void SetSheet(std::shared_ptr<ShareSheet> sheet);

// The local panel on the screen; it survives scene loads. Presses go only to it. A second share
// while one is open replaces it (the first reports NotShared).
class SharePanel : public Behaviour {
 public:
  std::string subject;
  std::string text;
  std::string file;  // the first file shared, or empty

  void OpenFolder();
  void CopyPath();
  void Cancel();

  void OnDestroy() override;
  static void Reflect(TypeBuilder<SharePanel>& t);

  // Builds the panel for a request (the local sheet's Share).
  static SharePanel& Open(ShareRequest request);

 private:
  void Finish(ShareResult result, const std::string& target);
  std::function<void(ShareResult, const std::string&)> onResult_;
};

}  // namespace hop::share
