#pragma once
// Where objects are drawn: a body (and what it carries) is drawn between its last two physics
// states, so motion looks smooth at any frame rate.

#include "engine/game.h"

namespace ms {

/// The nearest body on the object or a parent, with the object that carries it.
const Rigidbody2D* nearestBody(const GameObject& o, const GameObject** carrier);

struct Drawn {
  Vec2 position;
  float rotation = 0;
};

/// The object's position and turn drawn at alpha (Time::interpolation) between the last two
/// physics states of its nearest body; a body that jumped further than it can move in a step
/// (a teleport) is drawn where it is.
Drawn drawnTransform(const GameObject& o, float alpha);

/// Degrees folded into [-180, 180).
float wrapDegrees(float d);

}  // namespace ms
