#pragma once
// A headless engine over a temporary assets folder and an empty in-memory preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace hop {

class CenaFixture : public testing::Test {
 protected:
  void SetUp() override {
    raizAnterior_ = Assets::Root();
    const auto* teste = testing::UnitTest::GetInstance()->current_test_info();
    raiz_ = std::filesystem::path(testing::TempDir()) /
            (std::string(teste->test_suite_name()) + "-" + teste->name());
    std::filesystem::remove_all(raiz_);
    std::filesystem::create_directories(raiz_);
    Assets::SetRoot(raiz_.string());
    PlayerPrefs::OpenInMemory();
    engine_ = std::make_unique<Engine>();
  }

  void TearDown() override {
    engine_.reset();
    PlayerPrefs::Close();
    Assets::SetRoot(raizAnterior_);
    std::filesystem::remove_all(raiz_);
  }

  void Escrever(const std::string& caminho, const std::string& conteudo) {
    std::filesystem::create_directories((raiz_ / caminho).parent_path());
    std::ofstream(raiz_ / caminho, std::ios::binary) << conteudo;
  }

  void Frame() { engine_->Frame(1.0f / 60); }

  std::filesystem::path raiz_;
  std::string raizAnterior_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hop
