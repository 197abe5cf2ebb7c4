#pragma once
// The engine's components: physics bodies and colliders, sprites, widgets, audio players,
// animation parameters, particles, canvases and the camera. Game behaviours use them through
// these small APIs only.

#include <optional>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace ms {

/// A rigid body. Dynamic bodies fall and collide; kinematic bodies move only by velocity;
/// static bodies stand still. The body is made at the first physics step after the object
/// enters the scene; until then velocity and the other values are kept here.
class Rigidbody2D : public Component {
 public:
  enum Type { Dynamic, Kinematic, Static };
  void describe(Fields& f) override;
  void resetRuntime() override;

  Type bodyType() const { return static_cast<Type>(bodyType_); }
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  /// The body's angle in degrees.
  float angle() const;
  /// Turns the body to this angle during the next physics step (a kinematic rotation).
  void setTargetAngle(float degrees);
  float mass() const { return mass_; }
  void setMass(float mass);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  bool freezeRotation() const { return freezeRotation_; }

  /// The body in the physics world (kNoBody until the object's first physics step).
  BodyId body() const { return body_; }
  /// Where the body stood before the last physics step (for drawing between two states).
  Vec2 previousPosition() const { return previousPosition_; }
  float previousAngle() const { return previousAngle_; }

 private:
  friend class PhysicsBridge;
  BodyId body_ = kNoBody;
  Vec2 previousPosition_;
  float previousAngle_ = 0;
  int bodyType_ = Dynamic;
  float gravityScale_ = 1;
  float mass_ = 1;
  bool freezeRotation_ = false;
  float linearDamping_ = 0;
  Vec2 velocity_;  // mirrors the body after each step
  float targetAngle_ = 0;
  bool hasTargetAngle_ = false;
};

/// Base of the colliders. A collider belongs to the rigid body on its object or on the
/// nearest parent; without one it is static. Size and offset are in the object's local units
/// (scaled by its world scale when the shape is made).
class Collider2D : public Component {
 public:
  void resetRuntime() override;
  bool isTrigger() const { return isTrigger_; }
  Vec2 offset() const { return offset_; }
  /// True when touching a non-trigger collider on one of the mask's layers.
  bool touchesLayers(LayerMask mask) const;
  /// The world centre of the shape.
  Vec2 worldCenter() const;
  /// The shape in the physics world (kNoShape until the object's first physics step).
  ShapeId shape() const { return shape_; }

 protected:
  void describeCommon(Fields& f);
  bool isTrigger_ = false;
  Vec2 offset_;
  float friction_ = 0;
  float restitution_ = 0;
  float density_ = 1;

 private:
  friend class PhysicsBridge;
  ShapeId shape_ = kNoShape;
  BodyId ownBody_ = kNoBody;  // the static body made for a collider without a rigid body
};

class BoxCollider2D : public Collider2D {
 public:
  void describe(Fields& f) override;
  Vec2 size() const { return size_; }

 private:
  friend class PhysicsBridge;
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  void describe(Fields& f) override;
  float radius() const { return radius_; }
  /// The radius in world units: scaled by the larger of the object's world scales.
  float worldRadius() const;

 private:
  friend class PhysicsBridge;
  float radius_ = 0.5f;
};

/// An axis-aligned box in world units.
struct WorldBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
/// The world box around a box or circle collider, from its object's transform (a turned box
/// by the box around it); empty for another shape.
std::optional<WorldBox> worldBounds(const Collider2D& c);

/// Draws a vector sprite of the sprite library at the object's transform.
class SpriteRenderer : public Component {
 public:
  void describe(Fields& f) override;
  SpriteName sprite;
  Color color;
  bool flipX = false;
  int sortingOrder = 0;
  /// Drawn size in local units; (0, 0) draws the sprite at its own size.
  Vec2 size;
  /// Repeats the sprite at its own size to fill `size` instead of stretching it.
  bool tiled = false;
  /// Covers the camera's whole view (centred on the object), whatever `size` says: for sky and
  /// vignette layers carried by the camera, right at any aspect ratio.
  bool fitView = false;
};

enum Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
const std::vector<const char*>& anchorNames();

/// A canvas: in screen space its children are laid out in pixels of a 1920x1080 reference
/// screen, scaled to the window and placed relative to the anchor; in world space they are
/// drawn in world units.
class Canvas : public Component {
 public:
  void describe(Fields& f) override;
  bool screenSpace = true;
  int anchor = Center;
  int sortingOrder = 0;
};

/// A text label (DejaVu Sans). size is the font size in canvas units. A label with a maxWidth
/// (canvas units, 0 for none) whose text is wider is drawn smaller, just as wide, on the same
/// anchor point: a counter keeps to its panel however many digits it shows.
class TextLabel : public Component {
 public:
  enum Align { AlignLeft, AlignCenter, AlignRight };
  void describe(Fields& f) override;
  std::string text;
  Color color;
  bool enabled = true;
  float size = 40;
  int align = AlignCenter;
  bool bold = true;
  float maxWidth = 0;
  /// An outline drawn around the letters (none while its width or alpha is 0); the width is in
  /// the label's own units, like its size.
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
};

/// A rectangle filled with a colour or a sprite.
class Image : public Component {
 public:
  void describe(Fields& f) override;
  Color color;
  SpriteName sprite;
  bool enabled = true;
  Vec2 size{100, 100};
  float cornerRadius = 0;
};

/// A clickable widget; drawn dim when disabled.
class Button : public Component {
 public:
  void describe(Fields& f) override;
  bool enabled = true;
  Vec2 size{400, 100};
};

/// A horizontal slider dragged with the pointer.
class Slider : public Component {
 public:
  void describe(Fields& f) override;
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  Vec2 size{600, 60};
};

/// An audio player: one clip at a volume, once or looping. With playOnStart it starts by
/// itself when its object enters the scene (a clone at once). Removing the player or its object
/// (a scene load included) stops its voice.
class AudioSource : public Component {
 public:
  void describe(Fields& f) override;
  void resetRuntime() override;
  void play();
  void stop();
  bool playing() const;
  void setVolume(float v);
  ClipName clip;
  float volume = 1;
  bool loop = false;
  bool playOnStart = false;

  int voice = -1;  // engine side

 private:
  bool playing_ = false;
};

/// Float and bool parameters by name; the sprite pose is picked from them by the controller
/// table named here (scenes/sprites).
class Animator : public Component {
 public:
  void describe(Fields& f) override;
  void setFloat(const std::string& name, float v);
  void setBool(const std::string& name, bool v);
  float getFloat(const std::string& name) const;
  bool getBool(const std::string& name) const;
  std::string controller;

  struct Parameter {
    std::string name;
    float value = 0;
    bool isBool = false;
  };
  const std::vector<Parameter>& parameters() const { return parameters_; }

 private:
  Parameter& param(const std::string& name, bool isBool);
  std::vector<Parameter> parameters_;
};

/// Small sprites emitted from the object's position.
class ParticleSystem : public Component {
 public:
  void describe(Fields& f) override;
  Color startColor;
  float rate = 20;  ///< particles per second
  float lifetime = 1;
  float speed = 2;
  float gravity = 0;
  float size = 0.15f;
  float spread = 180;  ///< degrees around the direction
  float direction = 90;
  int burst = 0;  ///< particles emitted at once when it starts
};

/// The orthographic camera: shows `height` world units vertically; the width follows the
/// window's aspect.
class Camera : public Component {
 public:
  void describe(Fields& f) override;
  float height = 15;
  Color background{0.05f, 0.04f, 0.15f, 1};
};

}  // namespace ms
