/*
 * Ties the names of the track behaviours to their classes, so that the registry knows each class
 * by a string. It holds no state; the work lies in one function that fills the registry it is
 * given.
 */
#include "track/register.h"

#include "engine/game.h"
#include "track/block_chainers.h"
#include "track/marker_lines.h"
#include "track/opening_layout.h"
#include "track/tile_chainers.h"

namespace ms {

// Each string repeats its class name exactly. A new track behaviour needs its own line here, and
// renaming a class does not change the string it is registered under.
void registerTrackBehaviours(Registry& r) {
  // Block chaining.
  r.add<NewBlock>("NewBlock");
  r.add<NewBlock_2>("NewBlock_2");
  r.add<NewBlock_3>("NewBlock_3");
  r.add<NewBlock_4>("NewBlock_4");
  r.add<NewBlock_5>("NewBlock_5");
  r.add<NewBlock_6>("NewBlock_6");
  // Marker lines and clean-up.
  r.add<NewLineSRPT>("NewLineSRPT");
  r.add<NewLineBGSRPT>("NewLineBGSRPT");
  r.add<EndLineSRPT>("EndLineSRPT");
  r.add<EndBGSRPT>("EndBGSRPT");
  r.add<DestroyObjects>("DestroyObjects");
  r.add<DestroyBackground>("DestroyBackground");
  r.add<DestroyObject>("DestroyObject");
  // Background and floor tiles.
  r.add<NewBGTales>("NewBGTales");
  r.add<NewBGTalesLevel2>("NewBGTalesLevel2");
  r.add<NewBGTalesLevel4>("NewBGTalesLevel4");
  r.add<NewDno>("NewDno");
  r.add<Background>("Background");
  r.add<NewBGLevel6>("NewBGLevel6");
  r.add<BGElementLeft>("BGElementLeft");
  // Level-1 opening.
  r.add<GenerationLevel_1>("GenerationLevel_1");
}

}  // namespace ms
