#pragma once
// The web build's hooks for the page: what the page's tests and benchmark ask of the running
// game (its state as the dump writes it, where a named object is on the canvas), and the
// frame timings the page reports. Empty outside the web build.

namespace ms {

class Game;

/// The game the page's hooks read (null: none yet).
void setBrowserGame(Game* game);
/// Tells the page a frame has run and how long it took (milliseconds of this thread's time).
void reportBrowserFrame(double milliseconds);

}  // namespace ms
