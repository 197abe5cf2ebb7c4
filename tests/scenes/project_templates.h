#pragma once
// A suite of parameterised tests over the project's templates: the scenes folder is loaded once
// for the suite (every behaviour registered), and each test reads the templates it names.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"

namespace ms::test {

template <class Param>
class ProjectTemplates : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    GameConfig config;
    config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
    game_ = new Game(config);
    registerGameBehaviours(game_->registry());
    error_ = game_->host().loadProject();
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  static inline Game* game_ = nullptr;
  static inline std::string error_;
};

}  // namespace ms::test
