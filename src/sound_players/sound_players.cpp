/*
 * Sets a new player's volume from stored preferences and starts a level's music. Each constructor
 * passes a key row that onCreate later reads through a pointer, so the rows have static storage.
 * MusicLevel only picks and starts a clip, leaving the volume to the clone's own behaviour.
 */
#include "sound_players/sound_players.h"

#include "engine/components.h"
#include "run/prefs_keys.h"

namespace ms {

namespace {

constexpr PlayerVolumeKeys kMusicKeys{keys::MusicVolume, keys::MusicVolumeDefault};
constexpr PlayerVolumeKeys kSoundKeys{keys::SoundVolume, keys::SoundVolumeDefault};

}  // namespace

// ---- volume from the store ----

void PlayerVolume::onCreate() {
  const PreferencesStore& prefs = game().prefs();
  const bool setUp = prefs.getInt(keys::MusicEd) == 1;
  const float volume = prefs.getFloat(setUp ? keys_->chosen : keys_->fallback);
  if (auto* player = object().get<AudioSource>()) player->setVolume(volume);
}

MusicManager::MusicManager() : PlayerVolume(kMusicKeys) {}

SoundManager::SoundManager() : PlayerVolume(kSoundKeys) {}

// ---- level music ----

void MusicLevel::describe(Fields& f) {
  f("musicManager", musicManager);
  f("music", music);
  f("quality", quality);
}

void MusicLevel::onStart() {
  const int index = game().random().range(0, quality);
  // With quality 3 and two clips, a draw of 2 stops here, before a player is cloned.
  if (index < 0 || index >= static_cast<int>(music.size())) return;
  GameObject* player = game().instantiate(musicManager);
  if (!player) return;
  if (auto* source = player->get<AudioSource>()) {
    source->clip = music[static_cast<std::size_t>(index)];
    source->play();
  }
}

}  // namespace ms
