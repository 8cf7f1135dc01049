#pragma once
// Test support: a folder of one test's own under the test run's temporary directory (TMPDIR,
// which the build points at a folder of the build tree), removed with everything in it when
// the object goes. The name carries the process and the test, so tests run in parallel never
// share one.
#include <filesystem>
#include <string>

namespace hop::test {

class TempFolder {
 public:
  // `tag` starts the folder's name ("assets", "data").
  explicit TempFolder(const std::string& tag = "hop");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& relative) const {
    return path_ / relative;
  }
  // Writes a text file below the folder, making its folders.
  void Write(const std::string& relative, const std::string& text) const;
  [[nodiscard]] std::string Read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace hop::test
