#pragma once
// Behaviours: the game's rules. A behaviour overrides only the events it handles. Order of a
// frame (see Game::frame): physics steps (onPhysicsStep, then trigger events), pointer events,
// frame ticks (onFrame) in creation order, delayed calls, render, removals, scene load.

#include <string_view>

#include "engine/object.h"

namespace ms {

class Collider2D;

class Behaviour : public Component {
 public:
  /// Creation step: runs when the object is created (inside the clone call for clones) or,
  /// for an object created inactive, when it first becomes active.
  virtual void onCreate() {}
  /// Runs once, before the first physics step, trigger, pointer event or frame tick, and after
  /// the creation steps of everything created with it.
  virtual void onStart() {}
  /// Runs at the fixed physics rate, before the world steps.
  virtual void onPhysicsStep() {}
  /// Runs once per rendered frame.
  virtual void onFrame() {}
  /// Another collider began / stopped overlapping a trigger (this object's or the other's).
  virtual void onTriggerEnter(Collider2D& /*other*/) {}
  virtual void onTriggerExit(Collider2D& /*other*/) {}
  /// The pointer is over this object's collider (every frame it stays), left it, clicked it.
  virtual void onPointerOver() {}
  virtual void onPointerExit() {}
  virtual void onClick() {}
  /// Runs the operation of this name for a delayed call; false when there is none.
  virtual bool call(std::string_view /*operation*/) { return false; }

  bool started() const { return started_; }

 private:
  friend class Game;
  friend class Registry;
  bool started_ = false;
  bool created_ = false;
};

}  // namespace ms
