/*
 * Guards the lists of stored keys: no key twice, and a progress reset that leaves the sound
 * settings.
 */
#include "run/prefs_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace ms::keys {
namespace {

TEST(PrefsKeys, EveryKeyIsDistinct) {
  const std::set<std::string> distinct(kAll.begin(), kAll.end());
  EXPECT_EQ(distinct.size(), kAll.size());
}

TEST(PrefsKeys, TheProgressResetKeepsTheSoundSettings) {
  const std::set<std::string> reset(kProgressResetOrder.begin(), kProgressResetOrder.end());
  EXPECT_EQ(reset.size(), kProgressResetOrder.size());
  // These five names are the 5 in the sum below; a new setting that survives the reset must change
  // both.
  for (const char* kept :
       {MusicEd, MusicVolume, MusicVolumeDefault, SoundVolume, SoundVolumeDefault}) {
    EXPECT_EQ(reset.count(kept), 0u) << kept;
  }
  // Everything else of the store is progress and goes.
  EXPECT_EQ(reset.size() + 5, kAll.size());
}

}  // namespace
}  // namespace ms::keys
