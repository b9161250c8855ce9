/*
 * Goes from the engine's bridge to its activity, one null check covering both; the intent returned
 * is borrowed, not the caller's.
 */
#include "platform/devices/HostBridge.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

AndroidIntent* LaunchIntent(const Engine& engine) {
    auto* host = engine.Get<HostBridge>();
    AndroidActivity* activity = host ? host->CurrentActivity() : nullptr;
    if (!activity) {
        Log::Warning("no Android activity: the launch intent cannot be read");
        return nullptr;
    }
    return &activity->getIntent();
}
