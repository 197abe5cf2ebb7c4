/*
 * Startup is split in two: onCreate settles the stored volumes and then the music, while onStart
 * only logs. _musEd links them, holding the marker as it was read, before the store was set to 1.
 * From then on onFrame moves the fade and the panel by the frame's time, each stopping by its own
 * condition.
 */
#include "menus/main_menu_interface.h"

#include "run/contract_names.h"
#include "run/prefs_keys.h"

namespace ms {

namespace {
constexpr float kDefaultVolume = 0.5f;
constexpr float kPanelRestY = 40;
constexpr float kPanelSpeed = 500;
}  // namespace

GameObject* launchMenuMusic(Game& game, const TemplateRef& musicLaunch) {
  // The name is the test for a running player, so the clone must be given it: a later menu finds
  // the kept object here and makes no second one.
  if (game.find(names::MusicMenu)) return nullptr;
  GameObject* music = game.instantiate(musicLaunch);
  if (!music) return nullptr;
  music->setName(std::string(names::MusicMenu));
  game.keepAcrossLoads(music);
  return music;
}

void MainMenuInterface::describe(Fields& f) {
  f("musicLaunch", musicLaunch);
  f.priv("_musLaunchOn", _musLaunchOn);
  f("imageBlack", imageBlack);
  f.priv("_alfaImage", _alfaImage);
  f("moveMenu", moveMenu);
  f.priv("_musEd", _musEd);
  f("moreGamesUrl", moreGamesUrl);
}

void MainMenuInterface::onCreate() {
  // The first launch's volumes are written before the menu music is made: its player reads
  // them as it is created.
  PreferencesStore& prefs = game().prefs();
  _musEd = prefs.getInt(keys::MusicEd);
  // Any stored value but 1 counts as a first launch and overwrites all four volumes; once the
  // marker is stored, later starts leave the player's settings alone.
  if (_musEd != 1) {
    prefs.setInt(keys::MusicEd, 1);
    prefs.setFloat(keys::MusicVolumeDefault, kDefaultVolume);
    prefs.setFloat(keys::MusicVolume, kDefaultVolume);
    prefs.setFloat(keys::SoundVolumeDefault, kDefaultVolume);
    prefs.setFloat(keys::SoundVolume, kDefaultVolume);
    prefs.save();
  }
  if (GameObject* music = launchMenuMusic(game(), musicLaunch)) _musLaunchOn = ObjectRef(music);
}

void MainMenuInterface::onStart() {
  if (_musEd != 1) {
    game().log().write(std::to_string(_musEd), "first launch: audio defaults written, MusicEd was");
  }
}

void MainMenuInterface::onFrame() {
  const float dt = game().time().delta();
  // Fade.
  if (_alfaImage >= 0) {
    // Starting from 1, the alpha takes about one second to run out. The last step can take it just
    // below 0, and the next frame then disables the image instead.
    _alfaImage -= dt;
    if (Image* black = imageBlack.get()) black->color = {1, 1, 1, _alfaImage};
  } else if (Image* black = imageBlack.get()) {
    black->enabled = false;
  }
  // Slide.
  if (GameObject* panel = moveMenu.get()) {
    const Vec3 p = panel->position();
    // The step isn't cut at the rest height: from y = 44, a frame of 0.02 s moves 10 and the panel
    // rests at 34.
    if (p.y > kPanelRestY) panel->setPosition({p.x, p.y - kPanelSpeed * dt, 0});
  }
}

bool MainMenuInterface::call(std::string_view operation) {
  if (operation != "MoreGames") return false;
  MoreGames();
  return true;
}

void MainMenuInterface::MoreGames() {
  game().openUrl(moreGamesUrl);
}

void MoreGamesButton::describe(Fields& f) {
  f("mainMenu", mainMenu);
}

void MoreGamesButton::onClick() {
  if (MainMenuInterface* menu = mainMenu.get()) menu->MoreGames();
}

}  // namespace ms
