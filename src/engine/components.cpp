/*
 * Implements the engine components' field descriptions and the small operations behaviours call on
 * them. Bodies and colliders hold ids into the physics world: with an id, calls reach the physics,
 * and without one the body's values are read from and kept in the component or its object. An
 * audio source holds a voice id of the audio backend in the same way, with -1 for none.
 * resetRuntime() drops such ids and leaves the described fields alone.
 */
#include "engine/components.h"

#include <algorithm>
#include <cmath>

#include "engine/game.h"

namespace ms {

namespace {
// The order must match Rigidbody2D::Type, because bodyType() casts the stored int straight to that
// enum; kAlignNames follows TextLabel::Align likewise.
const std::vector<const char*> kBodyTypes{"Dynamic", "Kinematic", "Static"};
const std::vector<const char*> kAlignNames{"Left", "Center", "Right"};
}  // namespace

const std::vector<const char*>& anchorNames() {
  // Listed in the order of the Anchor enum. The list is built on the first call and lives until
  // the program ends, so the returned reference stays valid.
  static const std::vector<const char*> names{"TopLeft",    "Top",    "TopRight",
                                              "Left",       "Center", "Right",
                                              "BottomLeft", "Bottom", "BottomRight"};
  return names;
}

// ---- Rigidbody2D ----

void Rigidbody2D::describe(Fields& f) {
  f.choice("bodyType", bodyType_, kBodyTypes);
  f("gravityScale", gravityScale_);
  f("mass", mass_);
  f("freezeRotation", freezeRotation_);
  f("linearDamping", linearDamping_);
  f("velocity", velocity_);
}

// Only forgets the id and the pending turn; nothing is removed from the physics world here.
void Rigidbody2D::resetRuntime() {
  body_ = kNoBody;
  hasTargetAngle_ = false;
}

Vec2 Rigidbody2D::velocity() const {
  return body_ != kNoBody ? game().physics().velocity(body_) : velocity_;
}

// The value is stored even when a body exists. Without a body the stored copy is what velocity()
// returns.
void Rigidbody2D::setVelocity(Vec2 v) {
  velocity_ = v;
  if (body_ != kNoBody) game().physics().setVelocity(body_, v);
}

float Rigidbody2D::angle() const {
  return body_ != kNoBody ? game().physics().angleDeg(body_) : object().rotation();
}

// Only notes the request, so of several calls before it is used the last one counts.
void Rigidbody2D::setTargetAngle(float degrees) {
  targetAngle_ = degrees;
  hasTargetAngle_ = true;
}

void Rigidbody2D::setMass(float mass) {
  mass_ = mass;
  if (body_ != kNoBody) game().physics().setMass(body_, mass);
}

void Rigidbody2D::setGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_ != kNoBody) game().physics().setGravityScale(body_, scale);
}

// ---- colliders ----

void Collider2D::resetRuntime() {
  shape_ = kNoShape;
  ownBody_ = kNoBody;
}

void Collider2D::describeCommon(Fields& f) {
  f("isTrigger", isTrigger_);
  f("offset", offset_);
  f("friction", friction_);
  f("restitution", restitution_);
  f("density", density_);
}

// Without a shape the answer is false, whatever the mask.
bool Collider2D::touchesLayers(LayerMask mask) const {
  return shape_ != kNoShape && game().physics().touchesLayers(shape_, mask.bits);
}

Vec2 Collider2D::worldCenter() const {
  return object().transformPoint(offset_);
}

std::optional<WorldBox> worldBounds(const Collider2D& c) {
  const Vec2 centre = c.worldCenter();
  const Vec2 scale = c.object().lossyScale();
  float hx = 0;
  float hy = 0;
  // Half the extent of a turned box is the sum of both sides projected on the axis. A box of 4 by
  // 2 turned by 90 degrees gives hx = (4 * 0 + 2 * 1) / 2 = 1 and hy = (4 * 1 + 2 * 0) / 2 = 2.
  // The absolute values keep mirrored objects, with a negative scale, from giving a negative size.
  if (const auto* b = dynamic_cast<const BoxCollider2D*>(&c)) {
    const float w = std::abs(b->size().x * scale.x);
    const float h = std::abs(b->size().y * scale.y);
    const float a = radians(c.object().rotation());
    hx = (w * std::abs(std::cos(a)) + h * std::abs(std::sin(a))) / 2;
    hy = (w * std::abs(std::sin(a)) + h * std::abs(std::cos(a))) / 2;
  } else if (const auto* s = dynamic_cast<const CircleCollider2D*>(&c)) {
    hx = hy = s->worldRadius();
  } else {
    return std::nullopt;
  }
  return WorldBox{centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy};
}

float CircleCollider2D::worldRadius() const {
  const Vec2 scale = object().lossyScale();
  // A circle stays a circle under uneven scale: radius 0.5 at scale (2, -3) gives 0.5 * 3 = 1.5.
  return radius_ * std::max(std::abs(scale.x), std::abs(scale.y));
}

void BoxCollider2D::describe(Fields& f) {
  f("size", size_);
  describeCommon(f);
}

void CircleCollider2D::describe(Fields& f) {
  f("radius", radius_);
  describeCommon(f);
}

// ---- drawing and widgets ----

void SpriteRenderer::describe(Fields& f) {
  f("sprite", sprite);
  f("color", color);
  f("flipX", flipX);
  f("sortingOrder", sortingOrder);
  f("size", size);
  f("tiled", tiled);
  f("fitView", fitView);
}

void Canvas::describe(Fields& f) {
  f("screenSpace", screenSpace);
  f.choice("anchor", anchor, anchorNames());
  f("sortingOrder", sortingOrder);
}

void TextLabel::describe(Fields& f) {
  f("text", text);
  f("color", color);
  f("enabled", enabled);
  f("size", size);
  f.choice("align", align, kAlignNames);
  f("bold", bold);
  f("maxWidth", maxWidth);
  f("outline", outline);
  f("outlineWidth", outlineWidth);
}

void Image::describe(Fields& f) {
  f("color", color);
  f("sprite", sprite);
  f("enabled", enabled);
  f("size", size);
  f("cornerRadius", cornerRadius);
}

void Button::describe(Fields& f) {
  f("enabled", enabled);
  f("size", size);
}

void Slider::describe(Fields& f) {
  f("value", value);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("size", size);
}

// ---- audio ----

void AudioSource::describe(Fields& f) {
  f("clip", clip);
  f("volume", volume);
  f("loop", loop);
  f("playOnStart", playOnStart);
}

// Drops the voice id without stopping the voice; stop() is the call that also silences it.
void AudioSource::resetRuntime() {
  voice = -1;
  playing_ = false;
}

void AudioSource::play() {
  AudioBackend& audio = game().audio();
  // A source owns one voice at a time, so the old one is stopped before its id is overwritten.
  if (voice >= 0) audio.stop(voice);
  // With no clip name the backend is not asked, and voice becomes -1 just as when the backend
  // cannot play.
  voice = clip.name.empty() ? -1 : audio.play(clip.name, std::clamp(volume, 0.0f, 1.0f), loop);
  playing_ = voice >= 0;
}

void AudioSource::stop() {
  if (voice >= 0) game().audio().stop(voice);
  voice = -1;
  playing_ = false;
}

// Asks the backend rather than the flag, since a one-shot can end by itself while voice still
// holds its id.
bool AudioSource::playing() const {
  return voice >= 0 && game().audio().playing(voice);
}

void AudioSource::setVolume(float v) {
  // The clamped value is kept, so without a voice it still applies to the next play().
  volume = std::clamp(v, 0.0f, 1.0f);
  if (voice >= 0) game().audio().setVolume(voice, volume);
}

// ---- animation and particles ----

void Animator::describe(Fields& f) {
  f("controller", controller);
}

// Finds the parameter or adds it with value 0. isBool is fixed by the first setter to use the
// name. The reference is to be used at once, as a later addition can move the list's elements.
Animator::Parameter& Animator::param(const std::string& name, bool isBool) {
  for (auto& p : parameters_) {
    if (p.name == name) return p;
  }
  parameters_.push_back({name, 0, isBool});
  return parameters_.back();
}

void Animator::setFloat(const std::string& name, float v) {
  param(name, false).value = v;
}
void Animator::setBool(const std::string& name, bool v) {
  param(name, true).value = v ? 1 : 0;
}

// Reading does not add a parameter: a name never set gives 0, and so false from getBool().
float Animator::getFloat(const std::string& name) const {
  for (const auto& p : parameters_) {
    if (p.name == name) return p.value;
  }
  return 0;
}

bool Animator::getBool(const std::string& name) const {
  return getFloat(name) != 0;
}

void ParticleSystem::describe(Fields& f) {
  f("startColor", startColor);
  f("rate", rate);
  f("lifetime", lifetime);
  f("speed", speed);
  f("gravity", gravity);
  f("size", size);
  f("spread", spread);
  f("direction", direction);
  f("burst", burst);
}

void Camera::describe(Fields& f) {
  f("height", height);
  f("background", background);
}

}  // namespace ms
