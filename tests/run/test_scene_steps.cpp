// The shared scene steps: cloning at a place, finding behaviours and labels, one-shot sounds.

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "run/scene_steps.h"

namespace ms::test {
namespace {

class SceneSteps : public LevelFixture {};

TEST_F(SceneSteps, ClonesLandOnTheZeroPlaneAndNamedClonesDropTheSuffix) {
  // Made outside the game's own createObject; the shared pointer keeps the template alive while
  // the reference to it is in use.
  auto source = std::make_shared<GameObject>(game(), "Spark");
  const TemplateRef ref(source.get());

  // Depths of 7 here and -3 below show that z is replaced by 0 rather than clamped from one side.
  GameObject* plain = cloneAt(game(), ref, {4, -2, 7});
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->position().x, 4);
  EXPECT_EQ(plain->position().y, -2);
  EXPECT_EQ(plain->position().z, 0);
  EXPECT_NE(plain->name(), "Spark");  // cloning's suffix stays

  GameObject* named = cloneNamedAt(game(), ref, {1, 2, -3});
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->name(), "Spark");
  EXPECT_EQ(named->position().z, 0);

  EXPECT_EQ(cloneAt(game(), TemplateRef(), {0, 0, 0}), nullptr);
  EXPECT_EQ(cloneNamedAt(game(), TemplateRef(), {0, 0, 0}), nullptr);
}

TEST_F(SceneSteps, FindsBehavioursAndLabelsOrNothing) {
  // Asked before the level is built, so nothing found is a plain null and not an error.
  EXPECT_EQ(findLevelInterface(game()), nullptr);
  LevelInterface& li = buildLevel();
  EXPECT_EQ(findLevelInterface(game()), &li);
  EXPECT_EQ(findBehaviour<MoveX>(game(), names::SpawnEnemy_2),
            game().find("SpawnEnemy_2")->get<MoveX>());
  EXPECT_EQ(findBehaviour<MoveX>(game(), "NoSuchObject"), nullptr);
  EXPECT_EQ(findBehaviour<MoveX>(game(), names::Runner), nullptr);  // no such behaviour there

  GameObject* root = li.splashTimeUp.get();
  EXPECT_EQ(childLabel(root, {names::Canvas, names::Text}), splashLabel_);
  EXPECT_EQ(childLabel(root, {names::Canvas}), nullptr);               // no label on the canvas
  EXPECT_EQ(childLabel(root, {names::Text, names::Canvas}), nullptr);  // wrong order
  EXPECT_EQ(childLabel(nullptr, {names::Canvas, names::Text}), nullptr);
  // An empty path takes no step down and gives the root itself.
  EXPECT_EQ(childAt(root, {}), root);
}

TEST_F(SceneSteps, OneShotPlaysItsClipAndLeavesHalfASecondLater) {
  GameObject* player = playOneShot(game(), TemplateRef(soundTemplate_.get()), ClipName{"tick"});
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(audio_->played.size(), 1u);
  EXPECT_EQ(audio_->played[0], "tick");
  // Copied while the object exists, since the pointer must not be used once the sound object is
  // gone.
  const std::string name = player->name();
  // Half a second is about 30 frames. Stopping 3 short and then running 6 more checks both sides
  // of the removal and leaves room for the truncating cast and for rounding in the added frame
  // times.
  frames(static_cast<int>(kOneShotLifetime / kDt) - 3);
  EXPECT_NE(game().findAny(name), nullptr);
  frames(6);
  EXPECT_EQ(game().findAny(name), nullptr);

  // Without a template nothing is cloned and no clip is played, so the count stays at 1.
  EXPECT_EQ(playOneShot(game(), TemplateRef(), ClipName{"tick"}), nullptr);
  EXPECT_EQ(audio_->played.size(), 1u);
}

}  // namespace
}  // namespace ms::test
