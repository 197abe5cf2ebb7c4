#pragma once
// Small helpers for engine tests: a game with probe behaviours and a scratch scenes folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/game.h"

namespace ms::test {

/// Records every event it receives as "name:event" into a shared list.
class Probe : public Behaviour {
 public:
  void describe(Fields& f) override {
    f("label", label);
    f("target", target);
    f("other", other);
    f("templ", templ);
    f("count", count);
    f.priv("_secret", secret);
  }
  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void onPhysicsStep() override {
    note("step");
    if (game().input().pressed(Key::Space)) note("step-press");
  }
  void onFrame() override {
    note("frame");
    if (game().input().pressed(Key::Space)) note("frame-press");
  }
  void onTriggerEnter(Collider2D& o) override { note("enter:" + o.object().name()); }
  void onTriggerExit(Collider2D& o) override { note("exit:" + o.object().name()); }
  bool call(std::string_view op) override {
    note("call:" + std::string(op));
    return true;
  }
  void note(const std::string& what) {
    if (events) events->push_back(label + ":" + what);
  }

  std::string label;
  ObjectRef target;
  Ref<Probe> other;
  TemplateRef templ;
  int count = 0;
  int secret = 0;
  std::vector<std::string>* events = nullptr;
};

/// A scratch folder for scene files, removed at the end of the test.
class ScenesDir {
 public:
  ScenesDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("ms-scenes-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(path_ / "templates");
  }
  ~ScenesDir() { std::filesystem::remove_all(path_); }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << text;
  }
  std::string path() const { return path_.string(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

inline GameConfig configFor(const ScenesDir& dir) {
  GameConfig c;
  c.scenesDir = dir.path();
  return c;
}

}  // namespace ms::test
