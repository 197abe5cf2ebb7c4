#pragma once
// The game context: the one owner of every engine subsystem and of the running scene. The
// frame loop is Game::frame(); see behaviour.h for what a behaviour may rely on.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/services.h"

namespace ms {

/// Frame time. Inside a physics step delta() is the fixed step.
class Time {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 8;
  /// Seconds since the previous frame times the time scale.
  float delta() const { return inStep_ ? static_cast<float>(kFixedStep * scale_) : delta_; }
  float unscaledDelta() const { return unscaledDelta_; }
  float scale() const { return scale_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  long frame() const { return frame_; }
  /// How far the drawing is between the last two physics states (0..1).
  float interpolation() const { return interpolation_; }

 private:
  friend class Game;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  float scale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  double accumulator_ = 0;
  long frame_ = 0;
  float interpolation_ = 0;
  bool inStep_ = false;
};

/// The one random source: float draws in [a, b] both ends included, integer draws in [a, b).
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }
  float range(float a, float b);
  int range(int a, int b);

 private:
  std::mt19937_64 engine_;
};

/// The diagnostic log: plain lines, kept for the dump and echoed when asked.
class Log {
 public:
  void write(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  bool echo = false;

 private:
  std::vector<std::string> lines_;
};

/// Plays clips; the window build mixes them, headless a silent backend keeps the state.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts a clip; returns a voice id, or -1 when it cannot play.
  virtual int play(const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual bool playing(int voice) const = 0;
  /// Suspends or resumes all sound (window in the background).
  virtual void suspend(bool suspended) = 0;
  /// Advances voice bookkeeping by real seconds (ends finished one-shots).
  virtual void update(double seconds) = 0;
};

/// Draws a frame of the game (window or software surface).
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void render(Game& game) = 0;
};

struct ComponentType {
  std::string name;
  const std::type_info* type = nullptr;
  std::shared_ptr<Component> (*create)() = nullptr;
  std::shared_ptr<Component> (*clone)(const Component&) = nullptr;
  bool isBehaviour = false;
};

/// Every component type by name; scene files, clones and add<T>() go through it.
class Registry {
 public:
  template <class T>
  void add(std::string name) {
    ComponentType t;
    t.name = std::move(name);
    t.type = &typeid(T);
    t.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    t.clone = [](const Component& c) {
      return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
    };
    t.isBehaviour = std::is_base_of_v<Behaviour, T>;
    addType(std::move(t));
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(const std::type_info& type) const;
  /// A new component of the type (owner unset).
  std::shared_ptr<Component> create(const ComponentType& type) const;
  std::shared_ptr<Component> clone(const Component& source) const;

 private:
  void addType(ComponentType t);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, const ComponentType*> byName_;
  std::unordered_map<std::type_index, const ComponentType*> byType_;
};

/// Gravity of a scene that does not set its own.
inline constexpr Vec2 kSceneGravity{0, -9.81f};

struct GameConfig {
  std::string scenesDir = "scenes";
  std::uint64_t seed = 1;
  std::string prefsPath;     ///< empty: memory only
  std::string servicesPath;  ///< empty: memory only
};

/// A field override given on the command line: OBJECT.BEHAVIOUR.FIELD=VALUE.
struct FieldOverride {
  std::string object, component, field, value;
};

class Game {
 public:
  explicit Game(GameConfig config);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // ---- subsystems ----
  Registry& registry() { return registry_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  PhysicsWorld& physics() { return *physics_; }
  PreferencesStore& prefs() { return prefs_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  GameServicesClient& services() { return *services_; }
  LocalServicesClient* localServices() { return localServices_; }
  void setServices(std::unique_ptr<GameServicesClient> client);
  AudioBackend& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioBackend> audio);
  void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
  const GameConfig& config() const { return config_; }

  /// Time scale: 1 playing, 0 paused.
  void setTimeScale(float scale) { time_.scale_ = scale; }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Opens an http(s) address in the browser (logged headless).
  void openUrl(const std::string& url);
  /// Set by the window: opens URLs for real.
  std::function<void(const std::string&)> urlOpener;

  // ---- project data ----
  /// Reads scenes/list.json (scene list and layer table), the templates and the asset names.
  /// Returns an error message naming the file and JSON path, or "" on success.
  std::string loadProject();
  const std::vector<std::string>& sceneList() const { return sceneList_; }
  const std::vector<std::string>& layers() const { return layers_; }
  /// The layer's index, or -1.
  int layerIndex(std::string_view name) const;
  TemplateRef findTemplate(std::string_view name) const;
  bool hasSprite(std::string_view name) const;
  bool hasClip(std::string_view name) const;

  // ---- scenes ----
  /// Loads a scene at once (start-up, tests). Returns an error message, or "".
  std::string loadSceneNow(std::string_view name);
  /// Requests a scene load at the end of the frame; an unknown name is logged.
  void loadScene(std::string_view name);
  void loadScene(int position);
  const std::string& sceneName() const { return sceneName_; }
  const std::vector<std::string>& scenesLoaded() const { return scenesLoaded_; }
  /// Field overrides applied to every scene after creation and before any start step.
  std::vector<FieldOverride> overrides;

  // ---- objects ----
  /// A new empty object in the scene (at the root, or under parent).
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  /// Clones an object tree (a template or a scene object): every component and field is
  /// copied, references inside the tree are remapped to the copies, the name gets the clone
  /// suffix. Creation steps run inside this call. Returns null for an empty template.
  GameObject* instantiate(const GameObject* source, GameObject* parent = nullptr);
  GameObject* instantiate(TemplateRef source, GameObject* parent = nullptr) {
    return instantiate(source.get(), parent);
  }
  static constexpr const char* kCloneSuffix = "(Clone)";
  /// Removes the object with its children at the end of the frame (or after delay seconds
  /// of game time). Until then it is still found by name.
  void destroy(GameObject* object, float delay = 0);
  /// Removes a component at the end of the frame.
  void destroyComponent(Component* component);
  /// Keeps a root object through scene loads.
  void keepAcrossLoads(GameObject* object);
  /// First active object with this name / tag, or null. Indexed, not a scan.
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Any object with this name, active or not (tests, the harness).
  GameObject* findAny(std::string_view name) const;
  /// Object at a path ("A/B/C") from the scene root, active or not.
  GameObject* findPath(std::string_view path) const;
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  std::size_t objectCount() const { return objectCount_; }
  /// The first object with a Camera, preferring "Main Camera".
  GameObject* mainCamera() const;

  /// Calls behaviour.call(operation) after delay seconds of game time.
  void invoke(Behaviour& behaviour, std::string operation, float delay);

  // ---- frame ----
  /// One frame: time, physics steps, pointer, frame ticks, delayed work, render, removals,
  /// scene load. Input for the frame must be fed before (after input().beginFrame()).
  void frame(float dt);
  /// Runs start steps that are due (also called by frame()).
  void runPendingStarts();

  /// Where the pointer events go (the window's UI picks screen-space widgets first).
  std::function<GameObject*(Vec2 pointerWorld)> pointerPicker;

  // Called by GameObject.
  void registerName(GameObject* o);
  void unregisterName(GameObject* o);
  void registerTag(GameObject* o);
  void unregisterTag(GameObject* o);
  void transformChanged(GameObject* o);
  void componentAdded(GameObject& o, Component& c);
  void objectActivated(GameObject& o);
  void objectDeactivated(GameObject& o);
  std::uint64_t nextObjectId() { return ++lastObjectId_; }

  /// Makes the bodies of new objects and moves those of moved ones (done before each step).
  void syncPhysics();

 private:
  void physicsStep();
  void deliverTriggers();
  void pointerEvents();
  void runDelayed(float dt);
  void endOfFrame();
  void removeNow(GameObject* o);
  /// Drops removed behaviours from the tick and start lists (after removals).
  void dropRemovedBehaviours();
  void enterScene(GameObject& o, bool runCreation);
  void runCreation(GameObject& o);
  std::string applyOverrides();
  const GameObject* buildTemplate(const std::string& name, const std::string& file,
                                  const std::string& at);
  void makeBodies(GameObject& o);
  void countBody(GameObject& o, int delta, BodyId body);
  void destroyBodies(GameObject& o);
  void syncFromBodies();
  std::string buildScene(const std::string& name);
  void resetWorld(Vec2 gravity);
  std::shared_ptr<GameObject> cloneDetached(const GameObject& source);
  void collectSubtree(GameObject& o, std::vector<GameObject*>& out);
  friend class SceneBuilder;

  GameConfig config_;
  Registry registry_;
  Time time_;
  Input input_;
  std::unique_ptr<PhysicsWorld> physics_;
  PreferencesStore prefs_;
  Random random_;
  Log log_;
  std::unique_ptr<GameServicesClient> services_;
  LocalServicesClient* localServices_ = nullptr;
  std::unique_ptr<AudioBackend> audio_;
  FrameRenderer* renderer_ = nullptr;
  bool quitRequested_ = false;

  std::vector<std::string> sceneList_;
  std::vector<std::string> layers_;
  std::unordered_map<std::string, std::shared_ptr<GameObject>> templates_;
  std::vector<std::string> sprites_, clips_;
  struct ProjectData;
  std::unique_ptr<ProjectData> project_;

  std::string sceneName_;
  std::vector<std::string> scenesLoaded_;
  std::string pendingScene_;
  bool sceneRequested_ = false;

  std::vector<std::shared_ptr<GameObject>> roots_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index =
      std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>>;
  Index byName_;
  Index byTag_;
  std::vector<Behaviour*> behaviours_;  // creation order
  std::vector<Behaviour*> pendingStart_;
  std::vector<GameObject*> pendingRemoval_;
  std::vector<Component*> pendingComponentRemoval_;
  std::vector<ObjectRef> moved_;
  std::vector<ObjectRef> needBodies_;
  std::vector<TriggerEvent> events_;  // copy of the step's events while delivering
  std::vector<Rigidbody2D*> bodies_;
  std::vector<GameObject*> kept_;
  struct Delayed {
    ObjectRef object;
    Ref<Behaviour> behaviour;
    std::string operation;  // empty: a removal
    float remaining = 0;
  };
  std::vector<Delayed> delayed_;
  ObjectRef pointerOver_;
  std::size_t objectCount_ = 0;
  std::uint64_t lastObjectId_ = 0;
};

}  // namespace ms
