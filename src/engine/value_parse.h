#pragma once
// Field values to and from JSON: shared by scene files, --set and the dump.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/fields.h"

namespace ms {

/// Reads a plain value (numbers, bools, strings, vectors, colours, layer masks, sprite and
/// clip names, choices) into the field; false with a reason for a wrong type. References are
/// not plain values and give false.
bool readPlainValue(FieldRef field, const nlohmann::json& v, const std::vector<std::string>& layers,
                    std::string& error);

/// The field's value as JSON: references as the target object's path, templates by name,
/// null when empty.
nlohmann::json fieldToJson(const FieldRef& field, const std::vector<std::string>& layers);

}  // namespace ms
