/*
 * Both a button click and a call by name end in the same request to the services client; other
 * operation names return false.
 */
#include "services/open_google_leaderboard.h"

namespace ms {

void OpenGoogleLeaderboard::describe(Fields& /*f*/) {}

void OpenGoogleLeaderboard::onClick() {
  OpenLeaderboard();
}

bool OpenGoogleLeaderboard::call(std::string_view operation) {
  if (operation != "OpenLeaderboard") return false;
  OpenLeaderboard();
  return true;
}

void OpenGoogleLeaderboard::OpenLeaderboard() {
  game().services().showLeaderboard();
}

}  // namespace ms
