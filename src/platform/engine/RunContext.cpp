#include "platform/engine/RunContext.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<RunContext*> inUse{nullptr};

}  // namespace

RunContext& RunContext::Current() {
    if (RunContext* context = inUse.load()) {
        return *context;
    }
    static RunContext fallback;
    return fallback;
}

RunContext* RunContext::InUse() {
    return inUse.load();
}

RunContext::Use::Use(RunContext& context) : previous(inUse.exchange(&context)), mine(&context) {}

RunContext::Use::~Use() {
    // Contexts end in reverse order; one that ends out of order leaves the newer one in place.
    RunContext* expected = mine;
    inUse.compare_exchange_strong(expected, previous);
}

RunContext::EngineRun::EngineRun(RunContext& theContext, Engine& theEngine)
    : context(theContext), engine(theEngine) {
    context.engines.push_back(&engine);
}

RunContext::EngineRun::~EngineRun() {
    // Engines may end in any order; the ones still running keep theirs.
    auto& running = context.engines;
    running.erase(std::remove(running.begin(), running.end(), &engine), running.end());
}
