// The engine: owns the loaded scenes, steps the frame loop and holds the settings of the run
// (with the run's context, RunContext.h).
//
// One frame (Step), in this order:
//   1. time advances from the clock (scaled time by the time scale)
//   2. frame-start hooks run (input takes the host's events), then the main-thread tasks that
//      were queued before this frame began
//   3. a requested scene load happens: the old scene's objects are destroyed (kept-alive ones
//      stay), the builder runs, and every component on an active object is created and
//      activated, ordered by execution order, then scene order
//   4. the start-up pass: OnFirstFrame of every component activated since the last pass, by
//      execution order then scene order; components activated during the pass (for example an
//      object switched on by an early component) are created at once and get their OnFirstFrame
//      in a further round of the same pass, before anyone's OnFrame
//   5. OnFrame of every active component
//   6. routines resume: time waits, next-frame waits, conditions and requests
//   7. OnLateFrame of every active component
//   8. the draw callback, if any
//   9. routines waiting for the end of the frame resume
//  10. objects destroyed during the frame are removed; an unload request takes effect
//
// Creating a component on an active object at run time runs its OnCreate and OnActivate at
// once. Deactivating an object stops the routines of its components.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Registration.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RunContext.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

enum class RunPlatform { Android, IOS, Editor };
enum class ScreenOrientation { Portrait, LandscapeLeft };

// How far in from each edge of the screen, in pixels, a notch, a camera hole, rounded corners
// or the home indicator reach: what lies inside is the safe area.
struct ScreenInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

std::string_view RunPlatformName(RunPlatform platform);

class Engine {
public:
    // Without a context the engine joins the one in use (a test's or host's, shared by the runs
    // it starts) or makes a fresh one. Either way it is provided as a service, is the current
    // one while the engine lives, and holds this engine as its running one
    // (RunContext::RunningEngine): code with no engine of its own finds it there.
    explicit Engine(Clock& clock, std::shared_ptr<RunContext> context = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Settings of the run.
    RunPlatform Platform() const { return platform; }
    void SetPlatform(RunPlatform value) { platform = value; }
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    void SetScreenSize(int width, int height);
    // The safe area as the platform reports it; kept inside the screen with something left
    // over, whatever it is given.
    const ScreenInsets& SafeInsets() const { return safeInsets; }
    void SetSafeInsets(const ScreenInsets& insets);
    // Pixels per density-independent point (1 at 160 dots per inch): what a finger's slop and
    // the smallest readable text measure in pixels.
    float ScreenDensity() const { return density; }
    void SetScreenDensity(float pixelsPerPoint);
    // As a phone held in that orientation: a portrait request turns a landscape screen upright
    // (and landscape a portrait one), its safe area turning with it.
    ScreenOrientation Orientation() const { return orientation; }
    void SetOrientation(ScreenOrientation value);
    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int fps) { targetFrameRate = fps; }

    // Time.
    const FrameTime& Time() const { return time; }
    void SetTimeScale(double scale);
    double TimeScale() const { return time.timeScale; }
    Clock& GetClock() const { return clock; }

    // Scenes.
    SceneRegistry& Scenes() { return registry; }
    // Replaces the current scene with `name` at the start of the next frame.
    void LoadScene(const std::string& name);
    const std::string& CurrentSceneName() const;
    std::vector<std::string> LoadedSceneNames() const;

    // Objects. A new object is a root of the current scene unless given a parent.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies `original` with its children and components; references inside the copied
    // hierarchy move to the copy. The copy is active if the original is.
    SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);
    // Destroys at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // The object (a root, so it is moved to the root) survives scene loads.
    void KeepAlive(SceneObject& object);
    std::vector<SceneObject*> Roots() const;
    void Roots(std::vector<SceneObject*>& out) const;  // into `out`, emptied first
    // By "Root/Child/..." path over the loaded scenes, inactive objects included.
    SceneObject* FindPath(std::string_view path) const;
    // The first active object with this name.
    SceneObject* FindActiveObject(std::string_view name) const;

    // Lookups over the loaded scenes, in scene order. Active means enabled on an object that is
    // active in the hierarchy, also while the scene is still creating its components.
    template <class T>
    T* FindFirst() const {
        return FindFirst<T>([](const T&) { return true; });
    }
    // The first active T for which `which(t)` holds.
    template <class T, class Which>
    T* FindFirst(Which&& which) const {
        const std::vector<Instance>& of = InstancesOf<T>();
        // By index: `which` may look up other types meanwhile.
        for (std::size_t i = 0; i < of.size(); ++i) {
            if (auto* t = static_cast<T*>(of[i].as); IsActive(*of[i].component) && which(*t)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = true) const {
        std::vector<T*> out;
        FindAll(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first): a vector kept between frames allocates nothing.
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = true) const {
        out.clear();
        for (const Instance& i : InstancesOf<T>()) {
            const Component& c = *i.component;
            if (c.IsDestroyed() || !c.HasObject() || (!includeInactive && !IsActive(c))) {
                continue;
            }
            out.push_back(static_cast<T*>(i.as));
        }
    }

    // Changes whenever what a walk over the scenes meets changes: an object made, moved, switched
    // on or off or destroyed, a component added, enabled, disabled, activated, deactivated or
    // destroyed, a scene loaded. Fields (texts, colours, places) do not count: what reads those
    // still reads them. Unique over every engine of the process, so that a walk kept under one
    // revision is never taken for another engine's.
    std::uint64_t TreeRevision() const { return treeRevision; }

    static bool IsActive(const Component& c) {
        return !c.IsDestroyed() && c.HasObject() && c.Enabled() && c.Object().ActiveInHierarchy();
    }

    // The frame loop.
    void Step();
    void SetDrawCallback(std::function<void()> draw) { drawCallback = std::move(draw); }
    // Runs `hook` at the start of every frame until the registration ends.
    Registration AddFrameStartHook(std::function<void()> hook);
    // Thread-safe: runs `task` on the main thread at the start of a later frame.
    void Post(std::function<void()> task);

    // Engine-level routines (no owner component).
    Scheduler& Routines() { return scheduler; }

    // Host contract: quitting, and unloading with a later relaunch in the same process.
    void Quit();
    bool QuitRequested() const { return quitRequested; }
    // Unloads everything at the end of the frame and hands control back to the host.
    void Unload();
    bool Unloaded() const { return unloaded; }
    bool UnloadRequested() const { return unloadRequested; }
    // Loads the system again (after an unload): clears the unloaded state and loads `scene`.
    void Launch(const std::string& scene);
    // Ends every loaded scene now (its components' OnDestroy run) and stops every routine: a
    // host calls it before it takes away the services those components use. The destructor
    // ends what is left the same way.
    void EndScenes();

    // Host messages: calls `operation` on the components of the first active object named
    // `objectName` that answer it. Returns false (and logs) when nothing answered.
    bool SendMessage(std::string_view objectName, std::string_view operation,
                     const std::string& text);

    // Platform services, looked up by type. The engine does not own them.
    template <class T>
    void Provide(T* service) {
        services[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* Get() const {
        auto it = services.find(std::type_index(typeid(T)));
        return it == services.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneBuilder;

    void AttachComponent(SceneObject& object, const std::shared_ptr<Component>& component);
    void ActivateTree(SceneObject& root);
    void DeactivateTree(SceneObject& root);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void OnEnabledChanged(Component& component);
    void ActivateInOrder(std::vector<std::shared_ptr<Component>>& batch);
    void EndComponent(Component& component, bool notify);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void DestroyRoots(Scene& scene);
    void ProcessSceneLoad();
    void RunStartupPass();
    enum class Phase { Frame, LateFrame };
    void RunPhase(Phase phase);
    void RebuildOrder();
    void RebuildPhases();
    // What `components` holds has changed: every kept lookup is out of date.
    void ComponentsChanged() {
        ++membership;
        orderDirty = true;
        TreeChanged();
    }
    void TreeChanged() { treeRevision = NextTreeRevision(); }
    static std::uint64_t NextTreeRevision();
    // Every component of type T (or derived from it), inactive ones included, in scene order;
    // kept until a component is added or removed, so that a frame's lookups of a type pass over
    // its instances, not over every component of the scenes.
    struct Instance {
        Component* component;
        void* as;  // the same as a T
    };
    template <class T>
    const std::vector<Instance>& InstancesOf() const {
        static const std::size_t slot = NextLookupSlot();
        if (slot >= lookups.size()) {
            lookups.resize(slot + 1);
        }
        KeptLookup& kept = lookups[slot];
        if (kept.membership != membership) {
            kept.membership = membership;
            kept.of.clear();
            for (auto& c : components) {
                if (T* t = ComponentAs<T>(c.get())) {
                    kept.of.push_back({c.get(), t});
                }
            }
        }
        return kept.of;
    }
    static std::size_t NextLookupSlot();
    void RemoveDestroyed();
    void UnloadNow();
    std::shared_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map);
    void Detach(SceneObject& object);
    // The scene whose root list holds `object`'s root; the current scene for none.
    Scene& SceneFor(const SceneObject* object);
    SceneObject* FindPathIn(const Scene& scene, std::string_view path) const;

    // First, so that they outlive everything that may log or draw while the engine ends.
    std::shared_ptr<RunContext> runContext;
    RunContext::Use runContextInUse;
    Clock& clock;
    FrameTime time;
    double lastClock = 0;
    bool clockStarted = false;
    RunPlatform platform = RunPlatform::Editor;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int screenWidth = 1080;
    int screenHeight = 1920;
    ScreenInsets safeInsets;
    float density = 1;
    int targetFrameRate = 60;

    SceneRegistry registry;
    std::unique_ptr<Scene> current;
    std::unique_ptr<Scene> keptAlive;
    std::string pendingScene;
    bool sceneRequested = false;
    bool building = false;

    std::vector<std::shared_ptr<Component>> components;  // scene order
    std::vector<std::shared_ptr<Component>> ordered;     // execution order, then scene order
    bool orderDirty = false;
    // `ordered` less the components that have not started yet and those with nothing to do in
    // that step: what a frame's OnFrame and OnLateFrame pass over. Built again when `ordered`
    // is or a component starts; a component that turns out to have no work leaves it.
    std::vector<Component*> framePhase;
    std::vector<Component*> lateFramePhase;
    bool phasesDirty = true;
    struct KeptLookup {
        std::uint64_t membership = 0;
        std::vector<Instance> of;
    };
    // By type, each type's slot given at its first lookup; a deque, so that a lookup made
    // while another's list is being read leaves that list where it is.
    mutable std::deque<KeptLookup> lookups;
    std::uint64_t membership = 1;
    std::uint64_t treeRevision = NextTreeRevision();
    std::vector<std::weak_ptr<Component>> startupQueue;
    std::vector<std::shared_ptr<Component>> startupRound;  // RunStartupPass's, kept for reuse
    std::vector<std::weak_ptr<SceneObject>> destroyQueue;
    std::vector<std::weak_ptr<Component>> componentDestroyQueue;
    std::uint64_t nextSequence = 1;

    Scheduler scheduler;
    std::function<void()> drawCallback;
    Registrations<std::function<void()>> frameStartHooks;
    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;
    std::vector<std::function<void()>> runningTasks;

    bool quitRequested = false;
    bool unloadRequested = false;
    bool unloaded = false;
    std::unordered_map<std::type_index, void*> services;
    // This engine as its context's running one, from the end of construction to the start of
    // destruction's last steps.
    std::optional<RunContext::EngineRun> running;
};
