#pragma once
// The game context: the one owner of every engine subsystem and of the running scene. The
// frame loop is Game::frame(); see behaviour.h for what a behaviour may rely on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backends.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/frame_time.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/object_index.h"
#include "engine/physics.h"
#include "engine/physics_bridge.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/screen_ui.h"
#include "engine/services.h"

namespace ms {

struct ProjectData;
class GameHost;

/// Gravity of a scene that does not set its own.
inline constexpr Vec2 kSceneGravity{0, -9.81f};

struct GameConfig {
  std::string scenesDir = "scenes";
  std::uint64_t seed = 1;
  std::string prefsPath;     ///< empty: memory only
  std::string servicesPath;  ///< empty: memory only
};

/// The game context. The first part of the class is what a behaviour may use; the part
/// marked "host" is for the program that runs the game (the app, the harness, tests).
class Game {
 public:
  explicit Game(GameConfig config);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // ---- subsystems ----
  /// Frame time, the time scale and the frame count.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  /// The keys, buttons and pointer of this frame (the same whether a window exists or not).
  Input& input() { return input_; }
  /// The physics world of the running scene (queries; bodies go through Rigidbody2D).
  PhysicsWorld& physics() { return bridge_.world(); }
  /// The player's stored preferences.
  PreferencesStore& prefs() { return prefs_; }
  /// The one random source; draws in a fixed order keep a seeded run repeatable.
  Random& random() { return random_; }
  /// The diagnostic log (kept for the dump).
  Log& log() { return log_; }
  /// Scores and achievements (a local store unless the host plugs in another client).
  GameServicesClient& services() { return *services_; }
  /// The sound player (silent headless).
  AudioBackend& audio() { return *audio_; }

  /// Time scale: 1 playing, 0 paused. Takes effect from the next frame.
  void setTimeScale(float scale) { time_.scale_ = scale; }
  /// Asks the host to end the program after this frame.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Opens an http(s) address in the browser (logged headless); any other address is refused
  /// and logged.
  void openUrl(const std::string& url);

  // ---- project data ----
  /// Scene names in the order of scenes/list.json.
  const std::vector<std::string>& sceneList() const { return sceneList_; }
  /// The physics layer names, index = layer number.
  const std::vector<std::string>& layers() const { return layers_; }
  /// The layer's index, or -1.
  int layerIndex(std::string_view name) const;
  /// The stored template of this name; empty when there is none.
  TemplateRef findTemplate(std::string_view name) const;
  bool hasSprite(std::string_view name) const;
  bool hasClip(std::string_view name) const;

  // ---- scenes ----
  /// Requests a scene load at the end of the frame; an unknown name is logged and ignored.
  void loadScene(std::string_view name);
  /// The same by position in the scene list.
  void loadScene(int position);
  /// The running scene's name.
  const std::string& sceneName() const { return sceneName_; }
  /// Every scene loaded so far, in order.
  const std::vector<std::string>& scenesLoaded() const { return scenesLoaded_; }
  /// Whether a scene load waits for the end of this frame.
  bool sceneLoadRequested() const { return sceneRequested_; }

  // ---- objects ----
  /// A new empty object in the scene (at the root, or under parent); creation steps of
  /// components added later run as they are added.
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
  /// of game time). Until then it is still found by name. Null is ignored.
  void destroy(GameObject* object, float delay = 0);
  /// Keeps a root object (the root of the given one) through scene loads.
  void keepAcrossLoads(GameObject* object);
  /// First active object with this name / tag, or null. Indexed, not a scan.
  GameObject* find(std::string_view name) const { return index_.find(name); }
  GameObject* findWithTag(std::string_view tag) const;
  /// Every active object with this tag, in the order they entered the scene.
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Any object with this name, active or not.
  GameObject* findAny(std::string_view name) const;
  /// Object at a path ("A/B/C") from the scene root, active or not; null when none.
  GameObject* findPath(std::string_view path) const;
  /// The scene's root objects, in order.
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  /// Objects in the scene (removed ones leave at the end of their frame).
  std::size_t objectCount() const { return objectCount_; }
  /// The first object with a Camera, preferring "Main Camera"; null when none.
  GameObject* mainCamera() const;

  /// Calls behaviour.call(operation) after delay seconds of game time (never, if the
  /// behaviour is removed first).
  void invoke(Behaviour& behaviour, std::string operation, float delay);

  // ---- host ----
  /// Every component type by name (the host registers the game's behaviours).
  Registry& registry() { return registry_; }
  const GameConfig& config() const { return config_; }
  /// The local store behind services(), or null when the host replaced it.
  LocalServicesClient* localServices() { return localServices_; }
  /// Set by the window: switches between fullscreen and a window (empty headless).
  std::function<void()> fullscreenToggle;
  /// Set by the window: whether it is fullscreen now (empty headless: never).
  std::function<bool()> fullscreenState;
  /// What the host plugs in: the project, the renderer, the sound player, the services client,
  /// the URL opener and the command line's overrides (game_host.h).
  GameHost& host() { return *host_; }

  /// Loads a scene at once (start-up, tests). Returns an error message, or "".
  std::string loadSceneNow(std::string_view name);

  /// One frame: time, physics steps, pointer, frame ticks, delayed work, render, removals,
  /// scene load. Input for the frame must be fed before (after input().beginFrame()).
  void frame(float dt);
  /// Runs start steps that are due (also called by frame()).
  void runPendingStarts();
  /// Screen-space widgets: layout, hit test and slider dragging (screen_ui.h). The pointer
  /// step asks it first, then the physics colliders.
  ScreenUi& screenUi() { return screenUi_; }
  const ScreenUi& screenUi() const { return screenUi_; }
  /// True on a frame whose pointer step found the pointer somewhere else on the screen than
  /// the frame before (or given for the first time). A widget sliding under a pointer that
  /// stays put does not count: hover sounds follow the player's hand, not the layout.
  bool pointerMoved() const { return pointerMoved_; }
  /// Makes the bodies of new objects and moves those of moved ones (done before each step).
  void syncPhysics() { bridge_.sync(); }

 private:
  // Called by GameObject.
  friend class GameObject;
  void componentAdded(GameObject& o, Component& c);
  void objectActivated(GameObject& o);
  void objectDeactivated(GameObject& o);
  std::uint64_t nextObjectId() { return ++lastObjectId_; }

  void physicsStep();
  void deliverTriggers();
  void pointerEvents();
  void runDelayed(float dt);
  void endOfFrame();
  void removeNow(GameObject* o);
  /// Puts a behaviour on the step and frame lists its type needs (in creation order).
  void listTicks(Behaviour& b);
  /// Drops removed behaviours from the tick and start lists (after removals).
  void dropRemovedBehaviours();
  void enterScene(GameObject& o, bool runCreation);
  void runCreation(GameObject& o);
  std::string applyOverrides();
  const GameObject* buildTemplate(const std::string& name, const std::string& file,
                                  const std::string& at);
  /// What a scene file builds: its root objects, not yet in the scene, and its gravity.
  struct BuiltScene {
    std::vector<std::shared_ptr<GameObject>> roots;
    Vec2 gravity = kSceneGravity;
  };
  /// The scene loader: reads a scene file into a BuiltScene and leaves the running scene
  /// alone. Returns an error naming the file and JSON path, or "".
  std::string readScene(const std::string& name, BuiltScene& built);
  /// Puts a built scene in place of the running one (the objects kept across loads stay),
  /// then runs its creation steps and the overrides. Returns an override's error, or "".
  std::string swapScene(const std::string& name, BuiltScene built);
  /// Reads the scene and, when it is good, swaps it in.
  std::string changeScene(const std::string& name);
  std::shared_ptr<GameObject> cloneDetached(const GameObject& source);
  friend class SceneBuilder;
  friend class GameHost;
  /// GameHost::loadProject.
  std::string loadProject();

  GameConfig config_;
  Registry registry_;
  Time time_;
  Input input_;
  PhysicsBridge bridge_{kSceneGravity};
  PreferencesStore prefs_;
  Random random_;
  Log log_;
  std::unique_ptr<GameServicesClient> services_;
  LocalServicesClient* localServices_ = nullptr;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<GameHost> host_;
  bool quitRequested_ = false;

  std::vector<std::string> sceneList_;
  std::vector<std::string> layers_;
  std::unordered_map<std::string, std::shared_ptr<GameObject>> templates_;
  std::vector<std::string> sprites_, clips_;
  std::unique_ptr<ProjectData> project_;

  std::string sceneName_;
  std::vector<std::string> scenesLoaded_;
  std::string pendingScene_;
  bool sceneRequested_ = false;

  std::vector<std::shared_ptr<GameObject>> roots_;
  ObjectIndex index_;
  std::vector<Behaviour*> stepTicks_;   // behaviours with a physics step, creation order
  std::vector<Behaviour*> frameTicks_;  // behaviours with a frame tick, creation order
  std::vector<Behaviour*> pendingStart_;
  std::vector<GameObject*> pendingRemoval_;
  std::vector<TriggerEvent> events_;  // copy of the step's events while delivering
  std::vector<GameObject*> kept_;
  struct Delayed {
    ObjectRef object;
    Ref<Behaviour> behaviour;
    std::string operation;  // empty: a removal
    float remaining = 0;
  };
  std::vector<Delayed> delayed_;
  ObjectRef pointerOver_;
  std::optional<Vec2> lastPointerPixels_;  // the pointer on the screen at the last pointer step
  bool pointerMoved_ = false;
  ScreenUi screenUi_;
  std::size_t objectCount_ = 0;
  std::uint64_t lastObjectId_ = 0;
};

}  // namespace ms
