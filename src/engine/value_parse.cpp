/*
 * Converts fields to and from JSON by visiting the FieldRef variant with one lambda per pointer
 * type. Reading stores through the pointer and explains a refusal in error; writing also covers
 * references and lists, which reading turns down. Both directions rely on the same conventions: a
 * layer's position in the list is its bit number, and a choice is stored as an index into its
 * names. Changing the form of a type in one function therefore means changing it in the other.
 */
#include "engine/value_parse.h"

#include <cmath>

#include "engine/json_reader.h"
#include "engine/object.h"

namespace ms {

using nlohmann::json;

namespace {

// Inherits the call operator of every lambda given, so std::visit picks among them by ordinary
// overload resolution.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Deduces the base classes from the lambdas in the braces, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Out must have room for maxCount floats. Elements the array does not supply keep the caller's
// values, which is how z and alpha get their defaults. A false return may leave out partly filled,
// so callers pass a scratch array and copy it on success.
bool readNumbers(const json& v, std::size_t minCount, std::size_t maxCount, float* out) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

}  // namespace

bool readPlainValue(FieldRef field, const json& v, const std::vector<std::string>& layers,
                    std::string& error) {
  return std::visit(
      Overloaded{
          [&](int* p) {
            // The comma operator sets the message and then returns false; the other refusals below
            // use the same form.
            if (!v.is_number_integer()) return error = "expected an integer", false;
            const auto n = v.get<std::int64_t>();
            // The number is read as 64 bits and checked before narrowing, so 3000000000 is refused
            // rather than wrapped.
            if (n < INT32_MIN || n > INT32_MAX) return error = "integer out of range", false;
            *p = static_cast<int>(n);
            return true;
          },
          [&](float* p) {
            if (!v.is_number()) return error = "expected a number", false;
            *p = v.get<float>();
            // Tested after the conversion because 1e39 is finite as a double but too large for a
            // float.
            if (!std::isfinite(*p)) return error = "expected a finite number", false;
            return true;
          },
          [&](bool* p) {
            if (!v.is_boolean()) return error = "expected true or false", false;
            *p = v.get<bool>();
            return true;
          },
          [&](std::string* p) {
            if (!v.is_string()) return error = "expected a string", false;
            *p = v.get<std::string>();
            return true;
          },
          [&](Vec2* p) {
            float n[2] = {0, 0};
            if (!readNumbers(v, 2, 2, n)) return error = "expected [x, y]", false;
            *p = {n[0], n[1]};
            return true;
          },
          [&](Vec3* p) {
            float n[3] = {0, 0, 0};
            // Two numbers are enough: [3, 4] gives {3, 4, 0}.
            if (!readNumbers(v, 2, 3, n)) return error = "expected [x, y, z]", false;
            *p = {n[0], n[1], n[2]};
            return true;
          },
          [&](Color* p) {
            if (v.is_string()) {
              if (!parseHexColor(v.get<std::string>(), *p)) {
                return error = "expected \"#RRGGBB\" or \"#RRGGBBAA\"", false;
              }
              return true;
            }
            // Alpha starts at 1, so a colour given as [1, 0, 0] is opaque red.
            float n[4] = {1, 1, 1, 1};
            if (!readNumbers(v, 3, 4, n)) return error = "expected [r, g, b, a]", false;
            *p = {n[0], n[1], n[2], n[3]};
            return true;
          },
          [&](LayerMask* p) {
            if (!v.is_array()) return error = "expected a list of layer names", false;
            // Collected in a local mask, so an unknown name leaves the field as it was. An empty
            // list gives a mask with no bits set.
            LayerMask mask;
            for (const auto& name : v) {
              if (!name.is_string()) return error = "expected layer names", false;
              auto it = std::find(layers.begin(), layers.end(), name.get<std::string>());
              if (it == layers.end()) {
                return error = "no layer named \"" + name.get<std::string>() + "\"", false;
              }
              // The third name in layers sets bit 2, which adds 4 to the mask. A name listed twice
              // changes nothing.
              mask.bits |= 1u << (it - layers.begin());
            }
            *p = mask;
            return true;
          },
          [&](SpriteName* p) {
            if (!v.is_string()) return error = "expected a sprite name", false;
            p->name = v.get<std::string>();
            return true;
          },
          [&](ClipName* p) {
            if (!v.is_string()) return error = "expected a clip name", false;
            p->name = v.get<std::string>();
            return true;
          },
          [&](EnumField e) {
            if (!v.is_string()) return error = "expected a name", false;
            const std::string s = v.get<std::string>();
            // The match is exact, including case, and the field receives the position of the name.
            for (std::size_t i = 0; i < e.names->size(); ++i) {
              if (s == (*e.names)[i]) {
                *e.value = static_cast<int>(i);
                return true;
              }
            }
            error = "expected one of";
            for (const char* n : *e.names) error += std::string(" ") + n;
            return false;
          },
          [&](auto) { return error = "not a plain value", false; },
      },
      field);
}

// There is no catch-all lambda here, so a new FieldRef alternative fails to compile until it gets
// a case. A float that is not finite becomes null, as JSON has no notation for it.
json fieldToJson(const FieldRef& field, const std::vector<std::string>& layers) {
  auto objectPath = [](GameObject* o) -> json { return o ? json(o->path()) : json(nullptr); };
  return std::visit(
      Overloaded{
          [](int* p) -> json { return *p; },
          [](float* p) -> json { return std::isfinite(*p) ? json(*p) : json(nullptr); },
          [](bool* p) -> json { return *p; },
          [](std::string* p) -> json { return *p; },
          [](Vec2* p) -> json {
            return json::array({p->x, p->y});
          },
          [](Vec3* p) -> json {
            return json::array({p->x, p->y, p->z});
          },
          [](Color* p) -> json {
            return json::array({p->r, p->g, p->b, p->a});
          },
          [&](LayerMask* p) -> json {
            json out = json::array();
            // Shifting 1u by 32 or more is undefined, hence the second limit. Bits 5 (binary 101)
            // gives the first and third layer names.
            for (std::size_t i = 0; i < layers.size() && i < 32; ++i) {
              if (p->bits & (1u << i)) out.push_back(layers[i]);
            }
            return out;
          },
          [](SpriteName* p) -> json { return p->name; },
          [](ClipName* p) -> json { return p->name; },
          [](std::vector<ClipName>* p) -> json {
            json out = json::array();
            for (const ClipName& c : *p) out.push_back(c.name);
            return out;
          },
          [](EnumField e) -> json {
            const int i = *e.value;
            // An index outside the names is written as the bare number, which shows the odd value;
            // readPlainValue accepts only a name.
            return i >= 0 && i < static_cast<int>(e.names->size()) ? json((*e.names)[i]) : json(i);
          },
          [&](ObjectRef* p) -> json { return objectPath(p->get()); },
          [&](std::vector<ObjectRef>* p) -> json {
            json out = json::array();
            for (const auto& r : *p) out.push_back(objectPath(r.get()));
            return out;
          },
          [](TemplateRef* p) -> json { return *p ? json(p->name()) : json(nullptr); },
          [](std::vector<TemplateRef>* p) -> json {
            json out = json::array();
            // Empty entries are written as null rather than skipped, so positions in the list stay
            // true.
            for (const auto& t : *p) out.push_back(t ? json(t.name()) : json(nullptr));
            return out;
          },
          [&](AnyRef* p) -> json { return objectPath(p->object()); },
      },
      field);
}

}  // namespace ms
