/*
 * Provides audio without sound, where a voice id is an index into a list of playing flags. The
 * list only grows, so an id is not reused and an old one cannot reach a newer voice.
 */
#include "engine/backends.h"

#include <vector>

namespace ms {

namespace {

class SilentAudio : public AudioBackend {
 public:
  int play(const std::string&, float, bool) override {
    playing_.push_back(true);
    return static_cast<int>(playing_.size()) - 1;
  }
  void stop(int voice) override {
    // Ids outside the list, such as -1 for no voice, are ignored.
    if (voice >= 0 && voice < static_cast<int>(playing_.size())) playing_[voice] = false;
  }
  void setVolume(int, float) override {}
  bool playing(int voice) const override {
    return voice >= 0 && voice < static_cast<int>(playing_.size()) && playing_[voice];
  }
  void suspend(bool) override {}
  void update(double) override {}

 private:
  std::vector<bool> playing_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudio() {
  return std::make_unique<SilentAudio>();
}

}  // namespace ms
