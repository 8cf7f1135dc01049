/*
 * Gives each test its own engine, assets folder and preference store, so that nothing one test
 * writes reaches the next.
 */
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
#include "support/TempAssets.h"

namespace hop {

class CenaFixture : public testing::Test {
 protected:
  void SetUp() override {
    assets_ = std::make_unique<test::TempAssets>();
    raiz_ = assets_->path();
    PlayerPrefs::OpenInMemory();
    engine_ = std::make_unique<Engine>();
  }

  void TearDown() override {
    // The engine goes first, so its objects are destroyed while the preference store and the
    // assets folder still exist.
    engine_.reset();
    PlayerPrefs::Close();
    assets_.reset();
  }

  void Escrever(const std::string& caminho, const std::string& conteudo) {
    assets_->Write(caminho, conteudo);
  }

  // Advances the engine by one sixtieth of a second.
  void Frame() { engine_->Frame(1.0f / 60); }

  std::unique_ptr<test::TempAssets> assets_;
  std::filesystem::path raiz_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hop
