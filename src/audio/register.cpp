/*
 * Enters the music, sound and volume behaviours in the registry, each under a text name equal to
 * its class name.
 */
#include "audio/register.h"

#include "audio/run_sounds.h"
#include "audio/sound_players.h"
#include "audio/volume_sliders.h"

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
