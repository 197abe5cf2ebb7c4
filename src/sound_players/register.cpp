/*
 * Ties six behaviour classes to string names equal to their class names; the shared bases
 * PlayerVolume and VolumeSlider get none.
 */
#include "sound_players/register.h"

#include "sound_players/run_sounds.h"
#include "sound_players/sound_players.h"
#include "sound_players/volume_sliders.h"

namespace ms {

void registerAudioBehaviours(Registry& r) {
  r.add<MusicManager>("MusicManager");
  r.add<SoundManager>("SoundManager");
  r.add<MusicLevel>("MusicLevel");
  r.add<MusicVolume>("MusicVolume");
  r.add<SoundVolume>("SoundVolume");
  r.add<RunSounds>("RunSounds");
}

}  // namespace ms
