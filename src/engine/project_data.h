#pragma once
// What the loader keeps of the project files between scene loads (engine internal).

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/game.h"

namespace ms {

struct ProjectData {
  struct Source {
    nlohmann::json object;
    std::string file;
    std::string at;
  };
  std::unordered_map<std::string, Source> templateSources;
  std::vector<std::string> building;  // templates being built (cycle check)
  /// A scene file's text and its parse: a scene loaded again (a restart, a return from another
  /// level) is parsed again only when its text changed.
  struct ParsedScene {
    std::string text;
    nlohmann::json json;
  };
  std::unordered_map<std::string, ParsedScene> scenes;  // by path
};

}  // namespace ms
