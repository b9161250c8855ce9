// The contract with the native host app. On Android the system reads the launch intent's text
// extras through the current activity; on iOS the host sends messages (Engine::SendMessage).
// Unloading and quitting are the engine's (Engine::Unload, Engine::Quit).
#pragma once

#include <string>

class Engine;

class AndroidIntent {
public:
    virtual ~AndroidIntent() = default;
    virtual bool hasExtra(const std::string& name) const = 0;
    virtual std::string getStringExtra(const std::string& name) const = 0;
};

class AndroidActivity {
public:
    virtual ~AndroidActivity() = default;
    virtual AndroidIntent& getIntent() = 0;
};

// The platform bridge: what the system asks the host for.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    // The activity that launched the system; null where there is none (iOS, the editor).
    virtual AndroidActivity* CurrentActivity() = 0;
};

// The intent that launched the host's current activity; null, with a warning in the log, where
// the engine has no bridge or the bridge no activity.
AndroidIntent* LaunchIntent(const Engine& engine);
