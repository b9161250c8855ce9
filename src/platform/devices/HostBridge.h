// The contract with the native host app. On Android the system reads the launch intent's text
// extras through the current activity; on iOS the host sends messages (Engine::SendMessage).
// Unloading and quitting are the engine's (Engine::Unload, Engine::Quit).
#pragma once

#include <map>
#include <string>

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

// The desktop's host: the launch intent's extras come from the command line.
class DesktopHost final : public HostBridge, public AndroidActivity, public AndroidIntent {
public:
    std::map<std::string, std::string> extras;

    AndroidActivity* CurrentActivity() override { return this; }
    AndroidIntent& getIntent() override { return *this; }
    bool hasExtra(const std::string& name) const override { return extras.count(name) > 0; }
    std::string getStringExtra(const std::string& name) const override {
        auto it = extras.find(name);
        return it == extras.end() ? std::string() : it->second;
    }
};
