/*
 * Builds a playable level in memory and steps it frame by frame, so that tests can set fields by
 * hand and read the outcome. SetUp writes a throwaway project to a temporary directory, registers
 * the behaviours, installs a recording audio backend and loads the empty scene. buildLevel then
 * fills that scene, and frame feeds input and advances the game by a fixed time. The component
 * references handed out belong to the scene's objects, so they end with a reload.
 */
#pragma once
// A level built in code around one LevelInterface: the bridge, the runner, the four marker
// lines, the three carriers, the head-up display, the defeat screen and two templates (sound
// player, death effect). The project on disk holds one empty scene, "Level_1", so that a
// restart can reload it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/game_host.h"
#include "run/level_interface.h"
#include "run/register.h"
#include "services/play_services_manager.h"
#include "services/register.h"

namespace ms::test {

/// Keeps the clips it was asked to play.
class RecordingAudio : public AudioBackend {
 public:
  // Returns the clip's index in `played` as its handle, so handles are distinct: the first clip
  // gets 0, the second 1.
  int play(const std::string& clip, float, bool) override {
    played.push_back(clip);
    return static_cast<int>(played.size()) - 1;
  }
  void stop(int) override {}
  void setVolume(int, float) override {}
  // Reports each handle as still sounding, so code that waits for a clip to end will not see that
  // happen.
  bool playing(int) const override { return true; }
  void suspend(bool) override {}
  void update(double) override {}
  std::vector<std::string> played;
};

class LevelFixture : public ::testing::Test {
 protected:
  // One sixtieth has no exact float value, so sums over many frames land slightly off a whole
  // second.
  static constexpr float kDt = 1.0f / 60.0f;
  static constexpr Vec3 kRunnerAt{3, -2, 0};
  // x and y differ from the runner's and from 0, so an object moved to the camera cannot be
  // mistaken for one left elsewhere.
  static constexpr Vec3 kCameraAt{12, 1, -10};

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::path(::testing::TempDir()) / "level-XXXXXX").string();
    // mkdtemp writes the unique suffix over the X's in the string itself, so `pattern` holds the
    // real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "list.json") << R"({"scenes": ["Level_1"]})";
    std::ofstream(dir_ / "Level_1.json") << R"({"objects": []})";

    GameConfig config;
    config.scenesDir = dir_.string();
    game_ = std::make_unique<Game>(config);
    registerRunBehaviours(game_->registry());
    registerServicesBehaviours(game_->registry());
    auto audio = std::make_unique<RecordingAudio>();
    // Taken before the move, which empties the unique_ptr; the host owns the backend from then on.
    audio_ = audio.get();
    game_->host().setAudio(std::move(audio));
    ASSERT_EQ(game_->host().loadProject(), "");
    ASSERT_EQ(game_->loadSceneNow("Level_1"), "");

    // Made directly, not with createObject, so the fixture holds the templates and they outlive a
    // scene reload.
    soundTemplate_ = std::make_shared<GameObject>(*game_, "SoundOver");
    soundTemplate_->add<AudioSource>();
    deathTemplate_ = std::make_shared<GameObject>(*game_, "DeathParticle");
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  Game& game() { return *game_; }
  PreferencesStore& prefs() { return game_->prefs(); }
  std::vector<std::string> reported() { return game_->localServices()->reportedAchievements(); }

  template <class T>
  T& objectWith(const std::string& name, GameObject* parent = nullptr) {
    return game_->createObject(name, parent)->add<T>();
  }

  /// The whole level, controller last; nothing has started yet.
  LevelInterface& buildLevel(bool withBridge = true, bool withRunner = true) {
    Game& g = *game_;
    if (withBridge) objectWith<PlayServicesManager>("PlayServicesManager");
    if (withRunner) g.createObject("timen")->setPosition(kRunnerAt);
    for (const char* line :
         {"NewLineAll", "NewLineBackground", "EndLineTiles", "EndLineBackground"}) {
      g.createObject(line);
    }
    for (const char* carrier : {"SpawnEnemy", "SpawnEnemy_2", "SpawnEnemyBig"}) {
      objectWith<MoveX>(carrier).moveSpeed = 5;
    }
    g.createObject("musicMenu");
    GameObject* camera = g.createObject("Main Camera");
    camera->setPosition(kCameraAt);

    GameObject* hud = g.createObject("HUD");
    GameObject* defeat = g.createObject("Defeat");
    GameObject* dimmer = g.createObject("BgBlack");
    // Parked far from the camera. A pause or a defeat moves it to the camera, and resuming puts it
    // back at this local position.
    dimmer->setLocalPosition({0, 2000, 0});
    dimmerImage_ = &objectWith<Image>("Image", dimmer);
    GameObject* pauseLabel = g.createObject("TextPause");
    pauseLabel->setActive(false);
    GameObject* splash = g.createObject("SplashTimeUp");
    splash->setActive(false);
    splashLabel_ = &objectWith<TextLabel>("Text", g.createObject("Canvas", splash));

    LevelInterface& li = objectWith<LevelInterface>("LevelInterface");
    // In this controller true means running and false means paused.
    li.pause = true;
    // The highest value the countdown keeps; a larger one shows once and is then cut to 59.
    li._timerDeath = 59;
    li.soundManager = TemplateRef(soundTemplate_.get());
    li.audioOver = ClipName{"over"};
    li.deathParticle = TemplateRef(deathTemplate_.get());
    li.hud.textPause = pauseLabel;
    li.hud.bgBlack = dimmer;
    li.hud.camera = camera;
    li.defeatCanvas = defeat;
    li.uICanvas = hud;
    li.splashTimeUp = splash;
    li.elementUI[0] = &objectWith<Image>("E1", hud);
    li.elementUI[1] = &objectWith<Image>("E2", hud);
    li.elementUI[2] = &objectWith<Image>("E3", hud);
    li.elementUI[3] = &objectWith<Image>("E4", hud);
    li.elementUI[4] = &objectWith<Image>("E5", hud);
    li.hud.scoreText = &objectWith<TextLabel>("Score", hud);
    li.hud.keysText = &objectWith<TextLabel>("Keys", hud);
    li.timerText = &objectWith<TextLabel>("Timer", hud);
    li.textScoreAll = &objectWith<TextLabel>("ScoreAll", defeat);
    li.textScoreBest = &objectWith<TextLabel>("ScoreBest", defeat);
    li.textScore = &objectWith<TextLabel>("ScoreRun", defeat);
    return li;
  }

  /// One frame; `press` goes down at its start and up after it.
  void frame(std::optional<Key> press = std::nullopt) {
    game_->input().beginFrame();
    if (press) game_->input().keyDown(*press);
    game_->frame(kDt);
    if (press) game_->input().keyUp(*press);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  std::filesystem::path dir_;
  std::unique_ptr<Game> game_;
  RecordingAudio* audio_ = nullptr;
  // Declared after game_ and so destroyed before it, since members go in reverse order; the
  // templates were built with a reference to the Game.
  std::shared_ptr<GameObject> soundTemplate_;
  std::shared_ptr<GameObject> deathTemplate_;
  Image* dimmerImage_ = nullptr;
  TextLabel* splashLabel_ = nullptr;
};

}  // namespace ms::test
