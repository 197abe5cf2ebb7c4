#pragma once
// The hand-built opening of level 1: upper tiles, floor tiles, a showcase, a star and four keys
// already stand in the scene; GenerationLevel_1 puts them in their places once, when the level
// starts. The stored "levelname" picks the variant: 0 (or absent) the first-visit opening, 1
// the return from the bonus level (no showcase, star or raised floor tile; t05 stays where the
// scene put it), anything else leaves the scene as it is.

#include "engine/game.h"

namespace ms {

class GenerationLevel_1 final : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// Reads "levelname" into levelName and lays out the matching opening (local positions,
  /// z = 0). Unset references are skipped.
  void onStart() override;

  ObjectRef p01, p02, p03, p04, p05, p06, p07, p08;  ///< upper tiles, left to right
  ObjectRef t01, t02, t03, t04, t05, t06, t07;       ///< floor tiles, left to right
  ObjectRef t08;                                     ///< raised floor tile between t05 and t06
  ObjectRef vitrina_2;                               ///< the showcase at the end
  ObjectRef star;
  ObjectRef key01, key02, key03, key04;  ///< keys on a rising arc
  ObjectRef particle;                    ///< left where the scene put it
  int levelName = 0;                     ///< replaced by the stored value at start
};

}  // namespace ms
