#pragma once
// The two volume sliders of the options screen. Each sits on an object with a Slider: when it
// starts it marks the volume settings as set up ("MusicEd" = 1) and shows the stored volume;
// on every frame tick it stores the slider's value (without saving the store). The music
// slider also turns the running menu music, the object "musicMenu", to the slider's value.
//
// Both run one step from a constant VolumeSliderRow.

#include "engine/game.h"

namespace ms {

/// What one slider edits.
struct VolumeSliderRow {
  const char* key;        ///< the stored volume
  bool followsMenuMusic;  ///< also sets the volume of "musicMenu"'s AudioSource every tick
};

/// The step shared by the two sliders.
class VolumeSlider : public Behaviour {
 public:
  explicit VolumeSlider(const VolumeSliderRow& row) : row_(&row) {}
  void describe(Fields&) override {}
  void onStart() override;
  void onFrame() override;

 private:
  const VolumeSliderRow* row_;
};

/// The music slider: "MusicVolume", and the menu music follows it while it moves.
class MusicVolume final : public VolumeSlider {
 public:
  MusicVolume();
};

/// The sound slider: "SoundVolume"; sounds that start afterwards use it.
class SoundVolume final : public VolumeSlider {
 public:
  SoundVolume();
};

}  // namespace ms
