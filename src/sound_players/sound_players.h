#pragma once
// Music and sound players. Every player is a clone of a template that carries an AudioSource
// and one of the two volume behaviours below; the behaviour sets the player's volume from the
// preferences store once, when it is created (inside the clone call, so a one-shot played right
// after it is heard at that volume from its first sample), and the player keeps that volume for
// its life.
//
// MusicManager and SoundManager run the same step from a constant PlayerVolumeKeys row: the
// key read while the volume settings are set up ("MusicEd" is 1) and the default key read
// before that.

#include <span>
#include <vector>

#include "engine/game.h"

namespace ms {

/// Which stored volume a player takes.
struct PlayerVolumeKeys {
  const char* chosen;    ///< read when "MusicEd" is 1
  const char* fallback;  ///< read otherwise (0.0 when never written: a silent player)
};

/// The volume step shared by the music and sound players.
class PlayerVolume : public Behaviour {
 public:
  explicit PlayerVolume(const PlayerVolumeKeys& keys) : keys_(&keys) {}
  void describe(Fields&) override {}
  /// Sets the own AudioSource's volume from the store (nothing without an AudioSource).
  void onCreate() override;

 private:
  const PlayerVolumeKeys* keys_;
};

/// On music player templates: "MusicVolume", or "MusicVolumeDefault" before the first set-up.
class MusicManager final : public PlayerVolume {
 public:
  MusicManager();
};

/// On the one-shot sound template: "SoundVolume", or "SoundVolumeDefault".
class SoundManager final : public PlayerVolume {
 public:
  SoundManager();
};

/// On a level scene: starts the level's music, a track drawn from the first `quality` clips.
class MusicLevel : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// Draws an index in [0, quality), clones musicManager, sets the clip and starts it. A draw
  /// outside the clips, or an unset template, plays nothing.
  void onStart() override;

  TemplateRef musicManager;
  std::vector<ClipName> music;
  int quality = 0;
};

}  // namespace ms
