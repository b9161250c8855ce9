/*
 * Drives the frame loop and owns the scene trees, from the first load to teardown. Step measures
 * time, runs hooks and posted tasks, then takes components through start-up, OnFrame, routines and
 * OnLateFrame before it removes what was queued for destruction. Activate, Deactivate and
 * EndComponent move a component through its states, and the flags on the component are set before
 * its handlers are called, so a handler may switch, create or destroy things while it runs.
 * `components` is the master list; `ordered`, the two phase lists and the kept lookups are derived
 * from it and rebuilt when ComponentsChanged marks them stale. Requests to load, destroy or unload
 * are recorded first and carried out at fixed points of the frame.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/Log.h"

namespace {

// Execution order, then scene order.
bool ComesFirst(const std::shared_ptr<Component>& a, const std::shared_ptr<Component>& b) {
    // Lower execution order wins: a component at -50 comes before one at 0, whichever was added
    // first. Sequence numbers are handed out once each, so equal execution orders still have a
    // definite order and std::sort need not be stable.
    const int oa = a->ExecutionOrder();
    const int ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : a->SceneOrder() < b->SceneOrder();
}
}  // namespace

// The return after the switch covers a value outside the enumerators.
std::string_view RunPlatformName(RunPlatform platform) {
    switch (platform) {
        case RunPlatform::Android:
            return "android";
        case RunPlatform::IOS:
            return "ios";
        case RunPlatform::Editor:
            return "editor";
    }
    return "editor";
}

// A context found through InUse is wrapped in a shared_ptr with an empty owner: it points at the
// context without sharing its lifetime, so whoever made that context must keep it until the engine
// is gone. `running` is set last, so code that finds the engine through the context meets one
// whose scenes already exist.
Engine::Engine(Clock& theClock, std::shared_ptr<RunContext> context)
    : runContext(context ? std::move(context)
                 : RunContext::InUse()
                     ? std::shared_ptr<RunContext>(std::shared_ptr<void>(), RunContext::InUse())
                     : std::make_shared<RunContext>()),
      runContextInUse(*runContext),
      clock(theClock),
      scheduler(time) {
    Provide<RunContext>(runContext.get());
    current = std::make_unique<Scene>();
    keptAlive = std::make_unique<Scene>();
    keptAlive->name = "KeepAlive";
    running.emplace(*runContext, *this);
}

// The scenes are ended while `running` is still set, so an OnDestroy handler can still reach the
// engine through the context.
Engine::~Engine() {
    UnloadNow();
    scheduler.StopAll();
    running.reset();  // nothing that ends after this point finds the engine through its context
}

// The insets are applied again because a smaller screen may no longer have room for them.
void Engine::SetScreenSize(int width, int height) {
    screenWidth = std::max(1, width);
    screenHeight = std::max(1, height);
    SetSafeInsets(safeInsets);
}

// The lower side is clamped first and the opposite side gets what is left. With a side of 100,
// insets of 80 and 50 become 80 and 19, which leaves one pixel. The values go to `pair` as copies,
// so passing `safeInsets` itself, as SetScreenSize does, works.
void Engine::SetSafeInsets(const ScreenInsets& insets) {
    // Each pair of opposite insets leaves at least one pixel between them.
    auto pair = [](int low, int high, int side, int& outLow, int& outHigh) {
        outLow = std::clamp(low, 0, side - 1);
        outHigh = std::clamp(high, 0, side - 1 - outLow);
    };
    pair(insets.left, insets.right, screenWidth, safeInsets.left, safeInsets.right);
    pair(insets.bottom, insets.top, screenHeight, safeInsets.bottom, safeInsets.top);
}

void Engine::SetScreenDensity(float pixelsPerPoint) {
    density = std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
}

// A screen that already has the requested shape keeps its size and insets; a square one satisfies
// both tests. Otherwise 1080x1920 with a top inset of 100 becomes 1920x1080 with a left inset of
// 100.
void Engine::SetOrientation(ScreenOrientation value) {
    orientation = value;
    const bool portrait = value == ScreenOrientation::Portrait;
    if (portrait ? screenWidth <= screenHeight : screenWidth >= screenHeight) {
        return;
    }
    // A phone turned a quarter: held in landscape left, its top is on the left.
    const ScreenInsets was = safeInsets;
    ScreenInsets turned;
    if (portrait) {
        turned = {.left = was.bottom, .top = was.left, .right = was.top, .bottom = was.right};
    } else {
        turned = {.left = was.top, .top = was.right, .right = was.bottom, .bottom = was.left};
    }
    // The size is swapped first because SetSafeInsets clamps against the current width and height.
    std::swap(screenWidth, screenHeight);
    SetSafeInsets(turned);
}

// A negative scale is taken as 0, which stops scaled time, so that it does not run backwards.
void Engine::SetTimeScale(double scale) {
    time.timeScale = scale < 0 ? 0 : scale;
}

// ---- scenes ----

void Engine::LoadScene(const std::string& name) {
    // An unknown name leaves an earlier request standing. Otherwise the last request before the
    // load point wins, since there is one pending name and not a queue.
    if (!registry.Has(name)) {
        Log::Error("no scene named \"" + name + "\" is registered");
        return;
    }
    pendingScene = name;
    sceneRequested = true;
}

const std::string& Engine::CurrentSceneName() const {
    return current->name;
}

// The name is empty before the first load and after an unload, and is then left out. The
// kept-alive scene is listed while it has at least one root.
std::vector<std::string> Engine::LoadedSceneNames() const {
    std::vector<std::string> names;
    if (!current->name.empty()) {
        names.push_back(current->name);
    }
    if (!keptAlive->roots.empty()) {
        names.push_back(keptAlive->name);
    }
    return names;
}

void Engine::ProcessSceneLoad() {
    if (!sceneRequested) {
        return;
    }
    // The request is cleared and its name copied before any scene code runs, so a LoadScene made
    // by an OnDestroy handler or by the builder stays pending for the next frame.
    sceneRequested = false;
    const std::string name = pendingScene;
    DestroyRoots(*current);
    current->name = name;
    running->CountSceneLoad();
    // This frame's times were computed before the load, so the reset shows in scaled time from the
    // next frame on.
    time.timeScale = 1;
    targetFrameRate = 60;  // scene data may set another

    // While `building` is set, attaching, cloning and enabling do not activate anything. The whole
    // scene therefore exists before its first OnCreate, which can look up objects built after its
    // own.
    building = true;
    SceneBuilder builder(*this, *current);
    if (const auto* build = registry.Find(name)) {
        (*build)(builder);
    }
    building = false;

    // Create and activate everything that is active, in one ordered batch.
    std::vector<std::shared_ptr<Component>> batch;
    // The pass covers `components` as a whole, so a kept-alive component that is not activated is
    // considered too. Disabled ones on active objects are included: Activate gives them OnCreate
    // but not OnActivate. The batch is a separate list because activating may add to `components`.
    for (auto& c : components) {
        if (!c->destroyed && !c->activated && c->owner && c->owner->ActiveInHierarchy()) {
            batch.push_back(c);
        }
    }
    ActivateInOrder(batch);
    Log::Info("scene loaded: " + name);
}

// ---- objects ----

Scene& Engine::SceneFor(const SceneObject* object) {
    // Climbs to the root, since a root's own `scene` pointer is what tells its scene.
    while (object && object->parent) {
        object = object->parent;
    }
    return object && object->scene ? *object->scene : *current;
}

// The parent's child list or the scene's root list holds the object, so the returned reference is
// good until the object is destroyed.
SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    TreeChanged();
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    if (parent) {
        object->parent = parent;
        parent->children.push_back(object);
    } else {
        object->scene = current.get();
        current->roots.push_back(object);
    }
    return *object;
}

// Owner and sequence are set before Activate, which reads the owner. Outside a scene build,
// OnCreate and OnActivate of a component on an active object have run by the time this returns,
// provided it is enabled.
void Engine::AttachComponent(SceneObject& object, const std::shared_ptr<Component>& component) {
    component->owner = &object;
    component->sequence = nextSequence++;
    object.components.push_back(component);
    components.push_back(component);
    ComponentsChanged();
    if (!building && object.ActiveInHierarchy()) {
        Activate(*component);
    }
}

void Engine::Activate(Component& c) {
    if (c.destroyed || !c.owner || !c.owner->ActiveInHierarchy()) {
        return;
    }
    // The flag is set before the call, so an Activate that comes back here from within OnCreate
    // does not run it twice.
    if (!c.created) {
        c.created = true;
        c.OnCreate();
        // OnCreate may have destroyed the component or switched its object off; activation then
        // stops here, and a later Activate goes on from the `created` state.
        if (c.destroyed || !c.owner || !c.owner->ActiveInHierarchy()) {
            return;
        }
    }
    if (c.enabled && !c.activated) {
        c.activated = true;
        TreeChanged();
        c.OnActivate();
        // A component switched off and on before its first frame may be queued twice.
        // RunStartupPass checks `started` and `activated` again, so OnFirstFrame still runs once.
        if (!c.started) {
            startupQueue.push_back(c.weak_from_this());
        }
    }
}

void Engine::Deactivate(Component& c) {
    if (!c.activated) {
        return;
    }
    // Cleared first, so that a second Deactivate from within OnDeactivate returns at once.
    c.activated = false;
    TreeChanged();
    scheduler.StopAllOf(&c);
    c.OnDeactivate();
}

// Activate tests each component again when its turn comes, because an earlier one in the batch may
// have switched it off or destroyed it. The batch's shared pointers keep them in existence
// meanwhile.
void Engine::ActivateInOrder(std::vector<std::shared_ptr<Component>>& batch) {
    std::sort(batch.begin(), batch.end(), ComesFirst);
    for (auto& c : batch) {
        Activate(*c);
    }
}

namespace {
// The components of the part of the tree whose activity is `active`.
std::vector<std::shared_ptr<Component>> Collect(SceneObject& root, bool active) {
    // An object whose activity differs is passed over with its whole subtree. When collecting
    // active components, an object switched off on its own therefore hides its children as well.
    std::vector<std::shared_ptr<Component>> out;
    WalkTree(root, [&](SceneObject& o) {
        if (o.ActiveInHierarchy() != active) {
            return WalkStep::Over;
        }
        out.insert(out.end(), o.Components().begin(), o.Components().end());
        return WalkStep::Into;
    });
    return out;
}
}  // namespace

void Engine::ActivateTree(SceneObject& root) {
    auto batch = Collect(root, true);
    ActivateInOrder(batch);
}

void Engine::DeactivateTree(SceneObject& root) {
    auto batch = Collect(root, false);
    for (auto& c : batch) {
        // An OnDeactivate handler earlier in the batch may have switched this object on again.
        if (c->owner && !c->owner->ActiveInHierarchy()) {
            Deactivate(*c);
        }
    }
}

// During a scene build the flag alone changes; the activation batch that follows reads it.
void Engine::OnEnabledChanged(Component& c) {
    TreeChanged();
    if (building || c.destroyed) {
        return;
    }
    if (c.enabled) {
        Activate(c);
    } else {
        Deactivate(c);
    }
}

// Builds a detached copy: the components have no owner or sequence number yet, and their
// references still point at the originals. `map` records which copy belongs to which original, so
// that Clone can redirect them once the tree is complete.
std::shared_ptr<SceneObject> Engine::CloneTree(const SceneObject& original, CloneMap& map) {
    auto copy = std::make_shared<SceneObject>(*this, original.name);
    copy->layer = original.layer;
    copy->localPosition = original.localPosition;
    copy->localRotation = original.localRotation;
    copy->localScale = original.localScale;
    copy->activeSelf = original.activeSelf;
    map.AddObject(&original, copy);
    for (auto& c : original.components) {
        if (c->destroyed) {
            continue;
        }
        if (!c->cloner) {
            Log::Warning("the component " + c->TypeName() + " of " + original.name +
                         " cannot be copied and was left out of the clone");
            continue;
        }
        auto cc = c->cloner(*c);
        cc->cloner = c->cloner;
        map.AddComponent(c.get(), cc);
        copy->components.push_back(cc);
    }
    for (auto& child : original.children) {
        if (child->destroyed) {
            continue;
        }
        auto childCopy = CloneTree(*child, map);
        childCopy->parent = copy.get();
        copy->children.push_back(childCopy);
    }
    return copy;
}

// The copy is finished before it joins any tree, so cloning an object under itself ends.
// Activation comes last, when owners, references and parent are in place, because OnCreate may use
// them and ActiveInHierarchy depends on the parent.
SceneObject& Engine::Clone(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    auto copy = CloneTree(original, map);
    // Register the copied components in scene order, then fix their references.
    std::vector<std::shared_ptr<Component>> added;
    WalkTree(*copy, [&](SceneObject& o) {
        for (auto& c : o.components) {
            c->owner = &o;
            c->sequence = nextSequence++;
            components.push_back(c);
            added.push_back(c);
        }
    });
    ComponentsChanged();
    // A separate pass, since a component may refer to one that is copied after it; remapping needs
    // the full map.
    for (auto& c : added) {
        for (auto* holder : c->references) {
            holder->RemapTargets(map);
        }
    }
    if (parent) {
        copy->parent = parent;
        parent->children.push_back(copy);
    } else {
        copy->scene = current.get();
        current->roots.push_back(copy);
    }
    TreeChanged();
    if (!building && copy->ActiveInHierarchy()) {
        ActivateTree(*copy);
    }
    return *copy;
}

void Engine::Destroy(SceneObject& object) {
    if (object.destroyed || object.destroyQueued) {
        return;
    }
    // Marks the object so that repeated requests queue it once. The queue holds weak pointers, so
    // an object that goes by another route before the frame's end is simply skipped.
    object.destroyQueued = true;
    destroyQueue.push_back(object.weak_from_this());
}

// The same component may be queued more than once; DestroyComponentNow ignores one that is already
// destroyed.
void Engine::Destroy(Component& component) {
    if (component.destroyed) {
        return;
    }
    componentDestroyQueue.push_back(component.weak_from_this());
}

void Engine::KeepAlive(SceneObject& object) {
    SceneObject* root = &object;
    if (root->parent) {
        root->SetParent(nullptr, true);
    }
    if (root->scene == keptAlive.get()) {
        return;
    }
    TreeChanged();
    // Holds the object while it is in neither root list; erasing it from the first could otherwise
    // free it.
    auto self = root->shared_from_this();
    auto& roots = current->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), self), roots.end());
    root->scene = keptAlive.get();
    keptAlive->roots.push_back(self);
}

// Takes the object out of whichever list holds it, a parent's children or a scene's roots. `self`
// keeps it in existence until the function returns.
void Engine::Detach(SceneObject& object) {
    TreeChanged();
    auto self = object.shared_from_this();
    if (object.parent) {
        auto& siblings = object.parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
        object.parent = nullptr;
    } else if (object.scene) {
        auto& roots = object.scene->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), self), roots.end());
        object.scene = nullptr;
    }
}

void Engine::DestroyNow(SceneObject& object) {
    if (object.destroyed) {
        return;
    }
    // Detach drops the tree's hold on the object, and `keep` lets the reference stay valid to the
    // end.
    auto keep = object.shared_from_this();
    std::vector<std::shared_ptr<Component>> all;
    std::vector<std::shared_ptr<SceneObject>> objects;
    WalkTree(object, [&](SceneObject& o) {
        objects.push_back(o.shared_from_this());
        all.insert(all.end(), o.components.begin(), o.components.end());
    });
    // Every component of the tree is deactivated before the first one is destroyed.
    for (auto& c : all) {
        Deactivate(*c);
    }
    for (auto& c : all) {
        EndComponent(*c, true);
    }
    // Objects are marked after the components' OnDestroy calls, so those handlers still find their
    // object not destroyed. Detaching the top object is enough, as its descendants leave the scene
    // with it.
    for (auto& o : objects) {
        o->destroyed = true;
    }
    Detach(object);
}

void Engine::DestroyRoots(Scene& scene) {
    // A component's OnDestroy may create objects (a lookup that creates its instance); those go
    // too. The rounds are bounded so that such a chain cannot keep the teardown going.
    for (int round = 0; round < 8 && !scene.roots.empty(); ++round) {
        // Iterates over a copy because DestroyNow removes the root from `scene.roots`.
        auto roots = scene.roots;
        for (auto& root : roots) {
            DestroyNow(*root);
        }
    }
    if (!scene.roots.empty()) {
        Log::Error("objects created while tearing down scene \"" + scene.name + "\" were dropped");
        for (auto& root : scene.roots) {
            WalkTree(*root, [&](SceneObject& o) {
                o.destroyed = true;
                for (auto& c : o.components) {
                    // Ends the component without notice: running OnDestroy here could create yet
                    // more objects.
                    EndComponent(*c, false);
                }
            });
            root->scene = nullptr;
        }
        scene.roots.clear();
    }
    std::erase_if(components, [](const std::shared_ptr<Component>& c) { return c->destroyed; });
    ComponentsChanged();
}

// The end of a component: deactivated, its routines stopped, destroyed. Without `notify` it
// hears of none of it (a teardown that must not run any more scene code).
void Engine::EndComponent(Component& c, bool notify) {
    if (c.destroyed) {
        return;
    }
    if (notify) {
        Deactivate(c);
    }
    // Both flags change before OnDestroy, so lookups that test IsActive already leave the
    // component out and a nested call returns early.
    c.activated = false;
    c.destroyed = true;
    TreeChanged();
    // Needed besides the stop in Deactivate, which does nothing for a component that was not
    // active or when `notify` is false.
    scheduler.StopAllOf(&c);
    if (notify && c.created) {
        c.OnDestroy();
    }
}

// Removes the component from its object; the engine's own list lets go of it later, in
// RemoveDestroyed.
void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed) {
        return;
    }
    auto keep = c.shared_from_this();
    EndComponent(c, true);
    if (c.owner) {
        auto& list = c.owner->components;
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    }
}

std::vector<SceneObject*> Engine::Roots() const {
    std::vector<SceneObject*> out;
    Roots(out);
    return out;
}

// Current scene first, then the kept-alive one; the lookups by name and path prefer them in that
// order.
void Engine::Roots(std::vector<SceneObject*>& out) const {
    out.clear();
    for (auto& r : current->roots) {
        out.push_back(r.get());
    }
    for (auto& r : keptAlive->roots) {
        out.push_back(r.get());
    }
}

// "Menu/Panel/Title" looks for a root "Menu" and asks it for "Panel/Title". If that root has no
// such child, further roots of the same name are tried.
SceneObject* Engine::FindPathIn(const Scene& scene, std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& root : scene.roots) {
        if (root->destroyed || root->name != head) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root.get();
        }
        if (auto* found = root->Find(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

SceneObject* Engine::FindPath(std::string_view path) const {
    if (auto* o = FindPathIn(*current, path)) {
        return o;
    }
    return FindPathIn(*keptAlive, path);
}

// An inactive object is passed over with its subtree, since nothing below it can be active.
SceneObject* Engine::FindActiveObject(std::string_view name) const {
    SceneObject* found = nullptr;
    for (auto* root : Roots()) {
        WalkTree(*root, [&](SceneObject& o) {
            if (!o.ActiveInHierarchy()) {
                return WalkStep::Over;
            }
            if (o.name == name) {
                found = &o;
                return WalkStep::Stop;
            }
            return WalkStep::Into;
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

// ---- the frame loop ----

std::uint64_t Engine::NextTreeRevision() {
    // Atomic because engines on different threads draw from the same counter.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::size_t Engine::NextLookupSlot() {
    // A slot number belongs to a type for the whole process; an engine grows its own `lookups` to
    // reach the slot.
    static std::atomic<std::size_t> next{0};
    return next++;
}

// The phase lists hold raw pointers into what `ordered` keeps alive, so they are marked stale
// together with it.
void Engine::RebuildOrder() {
    if (!orderDirty) {
        return;
    }
    orderDirty = false;
    phasesDirty = true;
    ordered.clear();
    for (auto& c : components) {
        if (!c->destroyed) {
            ordered.push_back(c);
        }
    }
    std::sort(ordered.begin(), ordered.end(), ComesFirst);
}

void Engine::RunStartupPass() {
    // The round's vector is kept between frames: an object switched on and off again within
    // each frame queues its components every frame, and that must not cost an allocation.
    while (!startupQueue.empty()) {
        std::vector<std::shared_ptr<Component>>& round = startupRound;
        round.clear();
        for (auto& w : startupQueue) {
            if (auto c = w.lock()) {
                round.push_back(std::move(c));
            }
        }
        // Emptied before the handlers run, so whatever they activate is queued for another round.
        // If a component at -50 switches on an object in round one, that object's components get
        // OnFirstFrame in round two of the same pass.
        startupQueue.clear();
        std::sort(round.begin(), round.end(), ComesFirst);
        for (std::size_t i = 0; i < round.size(); ++i) {
            Component& c = *round[i];
            if (c.activated && !c.started && !c.destroyed) {
                // Set before the call, so being switched off and on within OnFirstFrame does not
                // queue the component again. One that is inactive when its turn comes stays
                // unstarted and is queued at its next activation.
                c.started = true;
                phasesDirty = true;
                c.OnFirstFrame();
            }
        }
    }
    // Lets go of the components but keeps the vector's capacity.
    startupRound.clear();
}

// Started components that are inactive are listed too. RunPhase tests `activated` as it goes, so
// switching an object on or off needs no rebuild here.
void Engine::RebuildPhases() {
    phasesDirty = false;
    framePhase.clear();
    lateFramePhase.clear();
    for (auto& c : ordered) {
        if (!c->started || c->destroyed) {
            continue;
        }
        if (!(c->stepsWithoutWork & Component::kNoFrameWork)) {
            framePhase.push_back(c.get());
        }
        if (!(c->stepsWithoutWork & Component::kNoLateFrameWork)) {
            lateFramePhase.push_back(c.get());
        }
    }
}

void Engine::RunPhase(Phase phase) {
    RebuildOrder();
    if (phasesDirty) {
        RebuildPhases();
    }
    // `ordered` holds every component listed here until the next RebuildOrder, which no step
    // can reach: destroying takes effect at the frame's end.
    std::vector<Component*>& list = phase == Phase::Frame ? framePhase : lateFramePhase;
    const std::uint8_t noWork =
        phase == Phase::Frame ? Component::kNoFrameWork : Component::kNoLateFrameWork;
    // The base OnFrame and OnLateFrame set a no-work bit when called, so a component that
    // overrides neither is called once per phase and then dropped. The removal waits until the
    // loop is over, as erasing within it would shift the entries still to come.
    bool learned = false;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *list[i];
        if (c.activated && c.started && !c.destroyed) {
            if (phase == Phase::Frame) {
                c.OnFrame();
            } else {
                c.OnLateFrame();
            }
            learned = learned || (c.stepsWithoutWork & noWork) != 0;
        }
    }
    if (learned) {
        std::erase_if(list, [noWork](const Component* c) { return c->stepsWithoutWork & noWork; });
    }
}

void Engine::RemoveDestroyed() {
    // Only these queues destroy between scene loads: without them there is nothing to remove,
    // and an idle frame does not pass over every component to find that out.
    if (componentDestroyQueue.empty() && destroyQueue.empty()) {
        return;
    }
    if (!componentDestroyQueue.empty()) {
        // Taken once: a component that a handler queues from here on is removed at the end of the
        // next frame. Objects are taken in rounds, so those queued by an OnDestroy go in this same
        // frame.
        auto queue = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& w : queue) {
            if (auto c = w.lock()) {
                DestroyComponentNow(*c);
            }
        }
    }
    while (!destroyQueue.empty()) {
        auto queue = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& w : queue) {
            if (auto o = w.lock()) {
                DestroyNow(*o);
            }
        }
    }
    const auto before = components.size();
    std::erase_if(components, [](const std::shared_ptr<Component>& c) { return c->destroyed; });
    // The kept lookups are thrown away when something was really removed, not for queue entries
    // that had already expired.
    if (components.size() != before) {
        ComponentsChanged();
    }
}

// With the clock going from 10.0 to 10.5 and a time scale of 0.5, realDelta is 0.5 and scaledDelta
// 0.25.
void Engine::Step() {
    if (unloaded) {
        return;
    }
    const double now = clock.Now();
    // The clock counts from an arbitrary point, so the first step takes its reading as the start
    // and has a delta of 0.
    if (!clockStarted) {
        clockStarted = true;
        lastClock = now;
    }
    time.realDelta = std::max(0.0, now - lastClock);
    lastClock = now;
    time.realTime += time.realDelta;
    time.scaledDelta = time.realDelta * time.timeScale;
    time.scaledTime += time.scaledDelta;
    ++time.frame;

    frameStartHooks.ForEach([](const std::function<void()>& hook) { hook(); });
    {
        // The lock covers the swap alone. Tasks run without it, so a task may call Post, which
        // would otherwise wait on a mutex this thread already holds; what it posts runs in the
        // next frame.
        std::lock_guard lock(taskMutex);
        runningTasks.swap(tasks);
    }
    for (auto& task : runningTasks) {
        task();
    }
    runningTasks.clear();

    ProcessSceneLoad();
    RunStartupPass();
    RunPhase(Phase::Frame);
    scheduler.ResumeWaiting();
    RunPhase(Phase::LateFrame);
    if (drawCallback) {
        drawCallback();
    }
    scheduler.ResumeEndOfFrame();
    // Comes after the last routines of the frame, so objects destroyed during it can still be
    // reached by the steps before.
    RemoveDestroyed();
    if (unloadRequested) {
        UnloadNow();
    }
}

Registration Engine::AddFrameStartHook(std::function<void()> hook) {
    return frameStartHooks.Add(std::move(hook));
}

void Engine::Post(std::function<void()> task) {
    std::lock_guard lock(taskMutex);
    tasks.push_back(std::move(task));
}

// ---- host contract ----

void Engine::Quit() {
    if (!quitRequested) {
        Log::Info("quit requested");
    }
    // Records the request and stops nothing; the caller of Step reads QuitRequested. Repeated
    // calls are logged once.
    quitRequested = true;
}

void Engine::Unload() {
    unloadRequested = true;
}

// The roots go first, while the lists and services their OnDestroy handlers may use are still
// there. The phase lists must be emptied along with `components` and `ordered`, as their raw
// pointers would be left dangling. A scene load still pending is dropped.
void Engine::UnloadNow() {
    DestroyRoots(*current);
    DestroyRoots(*keptAlive);
    components.clear();
    ordered.clear();
    framePhase.clear();
    lateFramePhase.clear();
    phasesDirty = true;
    ComponentsChanged();
    startupQueue.clear();
    destroyQueue.clear();
    componentDestroyQueue.clear();
    scheduler.StopAll();
    current->name.clear();
    sceneRequested = false;
    // A requested unload also stops later Steps, until Launch. EndScenes and the destructor come
    // through here as well, and without a request the engine stays steppable.
    if (unloadRequested) {
        unloadRequested = false;
        unloaded = true;
        Log::Info("engine unloaded; control is back with the host");
    }
}

void Engine::EndScenes() {
    UnloadNow();
}

// Clearing `unloaded` lets Step work again; the scene itself is built during the next Step.
void Engine::Launch(const std::string& scene) {
    unloaded = false;
    quitRequested = false;
    time.timeScale = 1;
    LoadScene(scene);
}

bool Engine::SendMessage(std::string_view objectName, std::string_view operation,
                         const std::string& text) {
    SceneObject* target = FindActiveObject(objectName);
    if (!target) {
        Log::Warning("host message " + std::string(objectName) + "." + std::string(operation) +
                     " dropped: no active object of that name");
        return false;
    }
    bool answered = false;
    // A copy, because a handler may add components to the object or remove some while the loop
    // runs. Each component that answers the operation gets the message, not just the first.
    auto list = target->components;
    for (auto& c : list) {
        if (!c->destroyed && c->AnswersOperation(operation)) {
            c->HandleMessage(operation, text);
            answered = true;
        }
    }
    if (!answered) {
        Log::Warning("host message " + std::string(objectName) + "." + std::string(operation) +
                     " dropped: the object does not answer it");
    }
    return answered;
}
