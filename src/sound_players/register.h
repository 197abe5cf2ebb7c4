#pragma once
// Registers the audio behaviours by name.

namespace ms {

class Registry;

/// Adds MusicManager, SoundManager, MusicLevel, MusicVolume, SoundVolume and RunSounds.
void registerAudioBehaviours(Registry& r);

}  // namespace ms
