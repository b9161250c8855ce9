// The single-instance component base: Singleton<T>::Instance() finds, or creates, the one T.
//
//   class BackendModule final : public Singleton<BackendModule> { ... };
//   if (auto* backend = BackendModule::Instance()) backend->MatchDetailsLoaded.Add(...);
//
// Once a T has been destroyed, Instance() yields none (with an error line) so that components
// tearing down do not resurrect it. That guard ends with the scene load that follows: the
// system may be launched again in the same process and must find its T again. What Instance()
// knows lives in the run's context, so two runs (or two tests) never share a T.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

template <class T>
class Singleton : public Component {
public:
    // False keeps the instance's object alive across scene loads.
    bool destroyOnLoad = true;

    static T* Instance();
    static bool ApplicationIsQuitting();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Known {
        std::weak_ptr<Component> instance;
        bool applicationIsQuitting = false;
        std::uint64_t quittingSinceLoad = 0;
    };
    static Known& KnownIn(RunContext& context) { return context.Slot<Known>(); }
    static T* Registered(Known& known);
};

template <class T>
bool Singleton<T>::ApplicationIsQuitting() {
    RunContext& context = RunContext::Current();
    Known& known = KnownIn(context);
    if (known.applicationIsQuitting && context.SceneLoadCount() != known.quittingSinceLoad) {
        known.applicationIsQuitting = false;  // a new scene (or a relaunch) has loaded since
    }
    return known.applicationIsQuitting;
}

template <class T>
T* Singleton<T>::Registered(Known& known) {
    auto live = known.instance.lock();
    if (!live || live->IsDestroyed()) {
        return nullptr;
    }
    return static_cast<T*>(live.get());
}

template <class T>
T* Singleton<T>::Instance() {
    if (ApplicationIsQuitting()) {
        Log::Error(
            "The singleton called for has already been destroyed due to application quitting.");
        return nullptr;
    }
    RunContext& context = RunContext::Current();
    Known& known = KnownIn(context);
    if (T* registered = Registered(known)) {
        return registered;
    }
    Engine* engine = context.RunningEngine();
    if (!engine) {
        return nullptr;
    }
    T* found = engine->FindFirst<T>();
    if (!found) {
        // A T whose object the scene keeps inactive until start-up is still the scene's T:
        // never make a second one beside it.
        auto all = engine->FindAll<T>(true);
        found = all.empty() ? nullptr : all.front();
    }
    if (found) {
        known.instance = found->weak_from_this();
        return found;
    }
    T& created = engine->CreateObject(DemangledTypeName(typeid(T))).template Add<T>();
    known.instance = created.weak_from_this();
    return &created;
}

template <class T>
void Singleton<T>::OnCreate() {
    Known& known = KnownIn(*GetEngine().Get<RunContext>());
    if (T* registered = Registered(known); registered && registered != this) {
        Log::Warning("An instance of " + DemangledTypeName(typeid(T)) +
                     " already exists in the current context.");
        GetEngine().Destroy(Object());
        return;
    }
    known.instance = weak_from_this();
    if (!destroyOnLoad) {
        GetEngine().KeepAlive(Object());
    }
}

template <class T>
void Singleton<T>::OnDestroy() {
    RunContext& context = *GetEngine().Get<RunContext>();
    Known& known = KnownIn(context);
    known.applicationIsQuitting = true;
    known.quittingSinceLoad = context.SceneLoadCount();
}
