/*
 * Links a slider to a stored volume: the start step loads it, then each frame writes the slider's
 * value back. The music row also passes that value to the menu music's player.
 */
#include "sound_players/volume_sliders.h"

#include "engine/components.h"
#include "run/contract_names.h"
#include "run/prefs_keys.h"

namespace ms {

namespace {

constexpr VolumeSliderRow kMusicSlider{keys::MusicVolume, true};
constexpr VolumeSliderRow kSoundSlider{keys::SoundVolume, false};

}  // namespace

void VolumeSlider::onStart() {
  PreferencesStore& prefs = game().prefs();
  // Once this flag is 1, PlayerVolume::onCreate reads the chosen key these sliders write, not the
  // default one.
  if (prefs.getInt(keys::MusicEd) != 1) prefs.setInt(keys::MusicEd, 1);
  if (auto* slider = object().get<Slider>()) slider->value = prefs.getFloat(row_->key);
}

void VolumeSlider::onFrame() {
  const Slider* slider = object().get<Slider>();
  if (!slider) return;
  if (row_->followsMenuMusic) {
    if (GameObject* music = game().find(names::MusicMenu)) {
      if (auto* player = music->get<AudioSource>()) player->setVolume(slider->value);
    }
  }
  game().prefs().setFloat(row_->key, slider->value);
}

MusicVolume::MusicVolume() : VolumeSlider(kMusicSlider) {}

SoundVolume::SoundVolume() : VolumeSlider(kSoundSlider) {}

}  // namespace ms
