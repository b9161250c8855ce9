// A host's program: its own code, written to its own standards (klo's warnings-as-errors would
// reject the old-style cast, the shadowed name and the unused parameter below), runs a scene of
// its own on klo's engine for a few frames.
#include <cstdio>

#include "host/HostConfig.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Version.h"

static int Frames(int count, int unused) {
    int frames = (int)count;
    {
        int frames = 0;
        (void)frames;
    }
    return frames;
}

int main() {
    VirtualClock clock;
    Engine engine(clock);
    engine.Scenes().Register("HostScene", [](SceneBuilder& scene) { scene.Object("HostRoot"); });
    engine.Launch("HostScene");
    const int frames = Frames(3, 0);
    for (int i = 0; i < frames; ++i) {
        clock.Advance(1.0 / 60.0);
        engine.Step();
    }
    const bool loaded = engine.FindPath("HostRoot") != nullptr;
    std::printf("klo %s: %s after %d frames, its object %s (host configured: %d)\n", KLO_VERSION,
                engine.CurrentSceneName().c_str(), frames, loaded ? "made" : "missing",
                HOST_CONFIGURED);
    return engine.CurrentSceneName() == "HostScene" && loaded ? 0 : 1;
}
