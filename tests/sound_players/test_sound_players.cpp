// The music and sound players, level music and the two volume sliders, on a tiny project
// played through the silent backend.

#include <map>

#include "audio_fixture.h"
#include "engine/game_host.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"
#include "sound_players/sound_players.h"

namespace ms::test {
namespace {

// Runs the player components against the silent backend, so a test can compare a component's
// fields with the state of the voice behind it.
class SoundPlayers : public AudioFixture {
 protected:
  /// The clone of a template now in the scene, or null.
  GameObject* cloneOf(const std::string& templateName) {
    // Clones made by instantiate carry a suffix after the template's name, so the match is on the
    // prefix. An object already destroyed can still be among the roots until a frame removes it,
    // and is passed over here.
    for (const auto& root : game().roots()) {
      if (root->name().rfind(templateName, 0) == 0 && !root->removalPending()) return root.get();
    }
    return nullptr;
  }
};

// The store is filled after the project opens and before the players are made. Their volumes are
// checked one frame later, both in the component and in the backend's voice.
TEST_F(SoundPlayers, EachPlayerTakesItsVolumeFromTheStoreWhenItIsMade) {
  struct Case {
    const char* what;
    std::map<std::string, float> floats;
    // 0 leaves the key unwritten, so those cases also cover a store without MusicEd.
    int musicEd;
    float music, sound;
  };
  const Case cases[] = {
      // Never set up and no defaults written: both players are silent.
      {"fresh store", {}, 0, 0.0f, 0.0f},
      {"defaults before the set-up",
       {{keys::MusicVolumeDefault, 0.3f},
        {keys::SoundVolumeDefault, 0.6f},
        {keys::MusicVolume, 0.9f},
        {keys::SoundVolume, 0.9f}},
       0,
       0.3f,
       0.6f},
      {"chosen volumes once set up",
       {{keys::MusicVolumeDefault, 0.5f},
        {keys::SoundVolumeDefault, 0.5f},
        {keys::MusicVolume, 0.2f},
        {keys::SoundVolume, 0.7f}},
       1,
       0.2f,
       0.7f},
      // Only 1 counts as set up.
      {"MusicEd 2", {{keys::MusicVolume, 0.8f}, {keys::MusicVolumeDefault, 0.1f}}, 2, 0.1f, 0},
  };
  // Each case needs the new Game that open() builds. The last one expects a silent sound player
  // although the case before it stored a SoundVolumeDefault of 0.5, so values carried over would
  // fail it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(R"({"objects": []})");
    for (const auto& [key, value] : c.floats) game().prefs().setFloat(key, value);
    if (c.musicEd) game().prefs().setInt(keys::MusicEd, c.musicEd);
    GameObject* music = game().instantiate(game().findTemplate("MusicPlayer"));
    AudioSource* musicPlayer = music->get<AudioSource>();
    musicPlayer->clip = ClipName{"song_a"};
    // The template's own volume is 0 and play() comes before the first frame, so the non-zero
    // volumes expected below can only have come from the store.
    musicPlayer->play();
    GameObject* sound = playOneShot(game(), game().findTemplate("SoundPlayer"), ClipName{"long"});
    ASSERT_NE(sound, nullptr);
    const int soundVoice = sound->get<AudioSource>()->voice;
    run(1);
    EXPECT_FLOAT_EQ(musicPlayer->volume, c.music);
    EXPECT_FLOAT_EQ(audio_->volume(musicPlayer->voice), c.music);  // the voice itself
    EXPECT_FLOAT_EQ(audio_->volume(soundVoice), c.sound);
    // Later changes of the store reach only players that start afterwards.
    game().prefs().setFloat(keys::MusicVolume, 0.05f);
    // Both keys change, so whichever one the case reads is covered, and 0.05 is no case's expected
    // music volume.
    game().prefs().setFloat(keys::MusicVolumeDefault, 0.05f);
    run(1);
    EXPECT_FLOAT_EQ(audio_->volume(musicPlayer->voice), c.music);
  }
}

TEST_F(SoundPlayers, AOneShotIsRemovedAndFallsSilentHalfASecondAfterItStarts) {
  open(R"({"objects": []})");
  GameObject* sound = playOneShot(game(), game().findTemplate("SoundPlayer"), ClipName{"long"});
  ASSERT_NE(sound, nullptr);
  // The number is copied because the clone, and its AudioSource with it, is gone by the time the
  // voice is checked for silence.
  const int voice = sound->get<AudioSource>()->voice;
  EXPECT_EQ(audio_->clip(voice), "long");
  run(29);  // 0.483 s
  EXPECT_TRUE(audio_->playing(voice));
  EXPECT_NE(cloneOf("SoundPlayer"), nullptr);
  run(2);  // past 0.5 s: the clone is gone, and the two-second clip with it
  EXPECT_EQ(cloneOf("SoundPlayer"), nullptr);
  EXPECT_FALSE(audio_->playing(voice));
  // Without a template nothing plays and nothing is created.
  EXPECT_EQ(playOneShot(game(), TemplateRef(), ClipName{"long"}), nullptr);
}

// Five clips with a quality of 3 leave indices 0 to 2 to draw from, so song_d and song_e must not
// turn up in 600 levels.
TEST_F(SoundPlayers, LevelMusicDrawsOnlyAmongTheFirstQualityClips) {
  open(R"({"objects": []})");
  // This object is held by the test and serves as the template for each level. Every copy
  // instantiated from it makes its own draw in the frame that follows.
  auto level = std::make_shared<GameObject>(game(), "Music");
  MusicLevel& music = level->add<MusicLevel>();
  music.musicManager = game().findTemplate("MusicPlayer");
  for (const char* name : {"song_a", "song_b", "song_c", "song_d", "song_e"}) {
    music.music.push_back(ClipName{name});
  }
  music.quality = 3;
  std::map<std::string, int> count;
  constexpr int kLevels = 600;
  for (int i = 0; i < kLevels; ++i) {
    game().instantiate(level.get());
    run(1);
    GameObject* clone = cloneOf("MusicPlayer");
    ASSERT_NE(clone, nullptr);
    const AudioSource* source = clone->get<AudioSource>();
    const int voice = source->voice;
    EXPECT_TRUE(audio_->playing(voice));
    EXPECT_TRUE(audio_->looping(voice));
    ++count[source->clip.name];
    // The clone goes before the next round, or cloneOf could return this level's music again and
    // count it twice. The extra frame lets the removal reach the voice.
    game().destroy(clone);
    run(1);
    EXPECT_FALSE(audio_->playing(voice));
  }
  // This check has to come before the loop below, because operator[] on the map adds an entry for
  // a name that was not drawn.
  EXPECT_EQ(count.size(), 3u);
  for (const char* name : {"song_a", "song_b", "song_c"}) {
    // 600 even draws among three clips give 200 each. The margin of 60 is about five standard
    // deviations (one is 11.5), so an even draw practically never fails.
    EXPECT_GT(count[name], kLevels / 3 - 60) << name;
    EXPECT_LT(count[name], kLevels / 3 + 60) << name;
  }
}

// A draw that has no clip or no player template to go with it must pass quietly: no music player
// appears and the frame goes on.
TEST_F(SoundPlayers, LevelMusicWithABadDrawOrNoTemplatePlaysNothing) {
  struct Case {
    const char* what;
    bool withTemplate;
    int clips;
    int quality;
  };
  for (const Case& c : {Case{"no template", false, 2, 2}, Case{"no clips", true, 0, 1},
                        Case{"quality past the clips", true, 1, 50}}) {
    SCOPED_TRACE(c.what);
    open(R"({"objects": []})");
    auto level = std::make_shared<GameObject>(game(), "Music");
    MusicLevel& music = level->add<MusicLevel>();
    if (c.withTemplate) music.musicManager = game().findTemplate("MusicPlayer");
    for (int i = 0; i < c.clips; ++i) music.music.push_back(ClipName{"song_a"});
    music.quality = c.quality;
    int played = 0;
    for (int i = 0; i < 20; ++i) {
      game().instantiate(level.get());
      run(1);
      if (GameObject* clone = cloneOf("MusicPlayer")) {
        ++played;
        // No extra frame is needed here: cloneOf skips an object awaiting removal, so the next
        // round cannot count it again.
        game().destroy(clone);
      }
    }
    // With quality 50 and one clip, only draws of 0 play: a few in twenty, never all.
    if (c.quality == 50) {
      // There is no lower bound, since a draw hits the one clip 1 time in 50 and twenty draws miss
      // it altogether about two times in three (0.98^20 = 0.67).
      EXPECT_LT(played, 20);
    } else {
      EXPECT_EQ(played, 0);
    }
  }
}

// Two looping sources live in one scene, and only one of them is marked to be kept, so the load
// has to tell them apart.
TEST_F(SoundPlayers, TheLevelsMusicEndsWithItsSceneWhileKeptMusicPlaysOn) {
  open(R"({"objects": [
      {"name": "Level", "components": [{"type": "MusicLevel",
        "musicManager": {"template": "MusicPlayer"}, "music": ["song_b"], "quality": 1}]},
      {"name": "Menu", "components": [{"type": "AudioSource", "clip": "song_a", "loop": true,
        "playOnStart": true}]}]})");
  AudioSource* menu = player("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(audio_->playing(menu->voice));  // played on its own when the scene was built
  // The mark must be set before the load, which would otherwise take the object away with its
  // scene.
  game().keepAcrossLoads(game().findAny("Menu"));
  run(1);
  GameObject* level = cloneOf("MusicPlayer");
  ASSERT_NE(level, nullptr);
  const int levelVoice = level->get<AudioSource>()->voice;
  EXPECT_EQ(audio_->clip(levelVoice), "song_b");
  EXPECT_TRUE(audio_->playing(levelVoice));
  // The load is only requested here and happens within the next frame. Scene B has no objects, so
  // a Menu found afterwards can only be the kept one.
  game().loadScene("B");
  run(1);
  EXPECT_EQ(cloneOf("MusicPlayer"), nullptr);
  EXPECT_FALSE(audio_->playing(levelVoice));
  // Comparing pointers shows that the same object survived, with its voice still running, and was
  // not built anew.
  ASSERT_EQ(player("Menu"), menu);
  EXPECT_TRUE(audio_->playing(menu->voice));
}

// The error gives the place in the list counted from 0: song_a is /music/0 and exists, song_z is
// /music/1 and does not.
TEST_F(SoundPlayers, AListOfClipsNamesEveryClipItCannotFind) {
  dir_.write("list.json", R"({"scenes": ["A"]})");
  dir_.write("clips/clips.json", kAudioClips);
  dir_.write("templates/players.json", kAudioTemplates);
  dir_.write("A.json", R"({"objects": [{"name": "Level", "components": [
      {"type": "MusicLevel", "music": ["song_a", "song_z"], "quality": 1}]}]})");
  // The game is built by hand because open() asserts that its scene loads without an error, and
  // here the error is the result wanted.
  Game g(configFor(dir_));
  registerGameBehaviours(g.registry());
  ASSERT_EQ(g.host().loadProject(), "");
  const std::string error = g.loadSceneNow("A");
  EXPECT_NE(error.find("/music/1: no sound clip named \"song_z\""), std::string::npos) << error;
}

// ---- sliders ----

class VolumeSliders : public AudioFixture {
 protected:
  // Loads the options scene but runs no frame. The sliders read the store in their first frame, so
  // a test writes its stored volumes between this call and run(1).
  void openOptions(bool withMenuMusic) {
    std::string objects = R"(
      {"name": "MusicSlider", "components": [{"type": "Slider"}, {"type": "MusicVolume"}]},
      {"name": "SoundSlider", "components": [{"type": "Slider"}, {"type": "SoundVolume"}]})";
    if (withMenuMusic) {
      objects += R"(, {"name": "musicMenu", "components": [
          {"type": "AudioSource", "clip": "song_a", "loop": true, "playOnStart": true,
           "volume": 0.5}]})";
    }
    open(R"({"objects": [)" + objects + "]}");
  }
  // The object must exist and have a Slider, as neither lookup is checked for null.
  Slider& slider(const char* name) { return *game().findAny(name)->get<Slider>(); }
};

TEST_F(VolumeSliders, StartMarksTheSettingsSetUpAndShowsTheStoredVolumes) {
  struct Case {
    int musicEd;
    float music, sound;
  };
  for (const Case c : {Case{0, 0.0f, 0.0f}, Case{0, 0.4f, 0.6f}, Case{1, 0.25f, 0.75f}}) {
    openOptions(false);
    if (c.musicEd) game().prefs().setInt(keys::MusicEd, c.musicEd);
    game().prefs().setFloat(keys::MusicVolume, c.music);
    game().prefs().setFloat(keys::SoundVolume, c.sound);
    run(1);
    EXPECT_EQ(game().prefs().getInt(keys::MusicEd), 1);
    EXPECT_FLOAT_EQ(slider("MusicSlider").value, c.music);
    EXPECT_FLOAT_EQ(slider("SoundSlider").value, c.sound);
    EXPECT_FALSE(game().prefs().savedOnce());  // the sliders never save
  }
}

TEST_F(VolumeSliders, TheMusicSliderTurnsTheMenuMusicInTheSameFrame) {
  openOptions(true);
  game().prefs().setInt(keys::MusicEd, 1);
  game().prefs().setFloat(keys::MusicVolume, 0.5f);
  game().prefs().setFloat(keys::SoundVolume, 0.5f);
  // This frame must pass before the sliders are moved, because on starting they set their values
  // from the store and would overwrite the move.
  run(1);
  AudioSource* menu = player("musicMenu");
  const int menuVoice = menu->voice;
  slider("MusicSlider").value = 0.2f;
  slider("SoundSlider").value = 0.0f;
  // A single frame has to carry the new value both to the store and to the voice that is already
  // playing.
  run(1);
  EXPECT_FLOAT_EQ(audio_->volume(menuVoice), 0.2f);
  EXPECT_FLOAT_EQ(game().prefs().getFloat(keys::MusicVolume), 0.2f);
  EXPECT_FLOAT_EQ(game().prefs().getFloat(keys::SoundVolume), 0.0f);
  // A music player started afterwards takes the new volume; the sound slider moved no player.
  GameObject* level = game().instantiate(game().findTemplate("MusicPlayer"));
  run(1);
  EXPECT_FLOAT_EQ(level->get<AudioSource>()->volume, 0.2f);
  EXPECT_FLOAT_EQ(audio_->volume(menuVoice), 0.2f);
  // The stored value is rewritten every tick, even when nobody moved the slider.
  game().prefs().setFloat(keys::MusicVolume, 0.9f);
  // The slider still stands at 0.2, so its tick replaces the 0.9 just written from outside.
  run(1);
  EXPECT_FLOAT_EQ(game().prefs().getFloat(keys::MusicVolume), 0.2f);
}

// With no musicMenu object to turn, the slider's tick must still get as far as writing the store.
TEST_F(VolumeSliders, WithoutMenuMusicTheSliderStillStores) {
  openOptions(false);
  run(1);
  slider("MusicSlider").value = 0.8f;
  run(1);
  EXPECT_FLOAT_EQ(game().prefs().getFloat(keys::MusicVolume), 0.8f);
}

}  // namespace
}  // namespace ms::test
