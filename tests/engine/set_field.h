#pragma once
// Sets a plain field of a component by its name in a test, the way a scene file does.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/value_parse.h"

namespace ms::test {

/// Sets a plain field of a component by its name, the way a scene file does.
inline void setField(Component& c, const char* name, const nlohmann::json& value) {
  class Setter : public Fields {
   public:
    Setter(const char* name, const nlohmann::json& value, const std::vector<std::string>& layers)
        : name_(name), value_(value), layers_(layers) {}
    void visit(const char* name, FieldRef field, bool) override {
      if (std::string(name) != name_) return;
      found = readPlainValue(field, value_, layers_, error);
    }
    bool found = false;
    std::string error;

   private:
    std::string name_;
    const nlohmann::json& value_;
    const std::vector<std::string>& layers_;
  };
  Setter setter(name, value, c.game().layers());
  c.describe(setter);
  if (!setter.found) throw std::invalid_argument(std::string("cannot set ") + name + setter.error);
}

}  // namespace ms::test
