// Host-side pieces of the desktop program: the small host screen an iOS host shows once the
// system has unloaded (it can launch the system again in the same process), and the console
// report of what a run is doing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"

inline constexpr const char* kHostScreen = "HostScreen";

void RegisterHostScreen(SceneRegistry& registry);

// Prints one line per scene load and app-state change, and the loading screen's progress while
// it shows.
class HostConsole {
public:
    explicit HostConsole(Engine& engine);
    HostConsole(const HostConsole&) = delete;
    HostConsole& operator=(const HostConsole&) = delete;

    // After every frame.
    void Report();

private:
    Engine& engine;
    Registration sink;
    int lastState = -1;
    const void* watchedPublisher = nullptr;
    const void* watchedLoading = nullptr;
};
