// The settings and shared state of one run: the app's folders, the backend's address, culture,
// time zone and "now", the log, the screen's picture, the active render target, and the engine
// that runs in it. Each engine provides its context (engine.Get<RunContext>()), so two runs in
// one process, or two tests, never see each other's settings.
//
//   Engine engine(clock);            // joins the context in use, or makes a fresh one
//   AppFolders::SetDataFolder(dir);  // goes into engine.Get<RunContext>()
//   Engine* running = RunContext::Current().RunningEngine();   // &engine
//
// The platform's services keep their state in the context's slots, one per type, made on first
// use. Code with no engine (tools, the host before it starts one) makes a context current with
// RunContext::Use; outside every context a process-wide fallback one serves.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Engine;

class RunContext {
public:
    RunContext() = default;
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The innermost context in use on this process.
    static RunContext& Current();
    // The context a RunContext::Use holds, or none.
    static RunContext* InUse();

    // The state of type T in this context, default-constructed on first use. Any thread.
    template <class T>
    T& Slot() {
        std::lock_guard lock(mutex);
        auto& slot = slots[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_shared<T>();
        }
        return *static_cast<T*>(slot.get());
    }

    // The engine that runs in this context: the newest of those alive in it (engines that join
    // a context in use share it), none when none is. Main thread only.
    Engine* RunningEngine() const { return engines.empty() ? nullptr : engines.back(); }
    // How many scene loads the engines of this context have completed.
    std::uint64_t SceneLoadCount() const { return sceneLoads; }

    // An engine running in a context, for the engine's lifetime (each engine holds one).
    class EngineRun {
    public:
        EngineRun(RunContext& context, Engine& engine);
        ~EngineRun();
        EngineRun(const EngineRun&) = delete;
        EngineRun& operator=(const EngineRun&) = delete;

        void CountSceneLoad() { ++context.sceneLoads; }

    private:
        RunContext& context;
        Engine& engine;
    };

    // Makes a context current for its lifetime; the one before comes back after it.
    class Use {
    public:
        explicit Use(RunContext& context);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        RunContext* previous;
        RunContext* mine;
    };

private:
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots;
    std::vector<Engine*> engines;  // in the order they started
    std::uint64_t sceneLoads = 0;
};
