// Routines: step-wise tasks on the main thread, written as C++20 coroutines.
//
//   Routine BackendModule::GetMatchData(std::string url) {
//       auto request = GetEngine().Get<HttpClient>()->Get(url);
//       co_await request;                    // resumes in the frame after it finished
//       co_await WaitSeconds(0.5);           // scaled time: a time scale of 0 holds it
//       co_await WaitRealSeconds(30);        // real time: unaffected by the time scale
//   }
//   RoutineHandle h = StartRoutine(GetMatchData(url));   // the first step runs at once
//   StopRoutine(h);
//
// A routine can wait for scaled seconds, real seconds, the next frame, the end of the frame, a
// condition, anything with `bool IsDone() const` held by shared_ptr (an HTTP request), or another
// routine. A wait is always satisfied in a later frame than the one it began in, except a
// condition or request that already holds when awaited, which continues at once.
// Stopping a routine destroys its frame (and so whatever it holds, such as a pending request).
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Time.h"

class Component;
class Scheduler;
struct RoutineState;

struct WaitSeconds {
    double seconds;
};
struct WaitRealSeconds {
    double seconds;
};
struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

template <class T>
concept Pollable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state(std::move(s)) {}
    // True while the routine has neither finished nor been stopped.
    bool Running() const;
    explicit operator bool() const { return Running(); }
    void Reset() { state.reset(); }
    const std::weak_ptr<RoutineState>& State() const { return state; }

private:
    std::weak_ptr<RoutineState> state;
};

enum class WaitKind { None, Scaled, Real, NextFrame, EndOfFrame, Condition };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Awaiter {
        WaitKind kind;
        double seconds = 0;
        std::function<bool()> condition;
        bool await_ready() const { return kind == WaitKind::Condition && condition(); }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        Awaiter await_transform(WaitSeconds w) { return {WaitKind::Scaled, w.seconds, {}}; }
        Awaiter await_transform(WaitRealSeconds w) { return {WaitKind::Real, w.seconds, {}}; }
        Awaiter await_transform(WaitNextFrame) { return {WaitKind::NextFrame, 0, {}}; }
        Awaiter await_transform(WaitEndOfFrame) { return {WaitKind::EndOfFrame, 0, {}}; }
        Awaiter await_transform(WaitUntil w) {
            return {WaitKind::Condition, 0, std::move(w.condition)};
        }
        Awaiter await_transform(RoutineHandle h) {
            return {WaitKind::Condition, 0, [h] { return !h.Running(); }};
        }
        template <Pollable T>
        Awaiter await_transform(const std::shared_ptr<T>& p) {
            return {WaitKind::Condition, 0, [p] { return !p || p->IsDone(); }};
        }
    };

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) {
            handle.destroy();
        }
    }

private:
    friend class Scheduler;
    explicit Routine(Handle h) : handle(h) {}
    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }
    Handle handle;
};

struct RoutineState {
    Routine::Handle handle;
    Scheduler* scheduler = nullptr;
    const Component* ownerKey = nullptr;  // identity only; never dereferenced
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::uint64_t sinceFrame = 0;
    std::function<bool()> condition;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

// Owns every routine of one engine and resumes them at the engine's two resume points.
class Scheduler {
public:
    explicit Scheduler(const FrameTime& theTime) : time(theTime) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Routine routine, const std::shared_ptr<Component>& owner);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(const Component* owner);
    void StopAll();

    // The frame's main resume point: time waits, next-frame waits and conditions.
    void ResumeWaiting() { Resume(false); }
    // After the frame's other work and drawing.
    void ResumeEndOfFrame() { Resume(true); }

    std::size_t Count() const;
    const FrameTime& Time() const { return time; }

private:
    void Resume(bool endOfFrame);
    void Run(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);
    bool Ready(const RoutineState& state, bool endOfFrame) const;
    void Compact();

    const FrameTime& time;
    std::vector<std::shared_ptr<RoutineState>> routines;
    int resumeDepth = 0;
};
