// The desktop's host bridge.
#pragma once

#include <map>
#include <string>

#include "platform/devices/HostBridge.h"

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
