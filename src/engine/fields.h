#pragma once
// Field lists. Every component lists its fields once, in declaration order, in describe();
// loading from scene files, cloning, the JSON dump and --set all walk that one list.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/handles.h"
#include "engine/math.h"

namespace ms {

/// A set of physics layers, one bit per layer of the project's layer table.
struct LayerMask {
  std::uint32_t bits = 0;
  friend bool operator==(LayerMask a, LayerMask b) = default;
};

/// The name of a vector sprite of the sprite library (checked when a scene file loads).
struct SpriteName {
  std::string name;
};

/// The name of a sound clip of the clip library (checked when a scene file loads).
struct ClipName {
  std::string name;
};

/// An int that holds one of a fixed list of names (written by name in files and the dump).
struct EnumField {
  int* value = nullptr;
  const std::vector<const char*>* names = nullptr;
};

/// A pointer to one field of any supported type.
using FieldRef =
    std::variant<int*, float*, bool*, std::string*, Vec2*, Vec3*, Color*, LayerMask*, SpriteName*,
                 ClipName*, EnumField, ObjectRef*, TemplateRef*, AnyRef*, std::vector<TemplateRef>*,
                 std::vector<ObjectRef>*, std::vector<ClipName>*>;

/// The visitor that describe() feeds.
class Fields {
 public:
  virtual ~Fields() = default;
  /// A public field: set from scene files and --set, cloned, dumped.
  template <class T>
  void operator()(const char* name, T& value) {
    visit(name, ref(value), true);
  }
  /// A private field (state): cloned and dumped, never set from a scene file.
  template <class T>
  void priv(const char* name, T& value) {
    visit(name, ref(value), false);
  }
  /// An enum field with its names (public).
  void choice(const char* name, int& value, const std::vector<const char*>& names) {
    visit(name, EnumField{&value, &names}, true);
  }

  virtual void visit(const char* name, FieldRef field, bool isPublic) = 0;

 private:
  template <class T>
  static FieldRef ref(T& v) {
    if constexpr (std::is_base_of_v<AnyRef, T>) {
      return static_cast<AnyRef*>(&v);
    } else {
      return &v;
    }
  }
};

}  // namespace ms
