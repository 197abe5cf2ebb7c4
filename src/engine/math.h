#pragma once
// Small value types shared by the engine and the game: vectors, colours, rounding.

#include <climits>
#include <cmath>
#include <numbers>

namespace ms {

/// A 2D vector in world units (x to the right, y up).
struct Vec2 {
  float x = 0;
  float y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

/// A 3D position: x, y in world units, z the depth.
struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

/// A colour: red, green, blue, alpha, each 0 to 1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend bool operator==(Color a, Color b) = default;
};

/// Radians of an angle in degrees.
inline float radians(float degrees) {
  return degrees * std::numbers::pi_v<float> / 180.0f;
}

/// The vector turned counter-clockwise by degrees.
inline Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  const float r = radians(degrees);
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int roundHalfEven(float v) {
  return static_cast<int>(std::nearbyint(v));
}

/// a + b held within the int range: a count that reaches the limit stays there instead of
/// wrapping round to a negative number.
inline int addSaturating(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace ms
