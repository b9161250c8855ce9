/*
 * Runs coroutines in steps, each with a RoutineState that the scheduler's list owns and the
 * promise and handles point to. Start runs the first step at once; when the coroutine waits,
 * await_suspend records the wait in the state, and later Resume calls run the routines that Ready
 * accepts. Finish destroys the frame of a completed or stopped routine, while its state stays
 * listed until Compact.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Log.h"

bool RoutineHandle::Running() const {
    auto s = state.lock();
    return s && !s->finished && !s->stopRequested;
}

void Routine::Awaiter::await_suspend(Handle h) {
    RoutineState* s = h.promise().state;
    s->kind = kind;
    s->sinceFrame = s->scheduler->Time().frame;
    s->condition = std::move(condition);
    if (kind == WaitKind::Scaled) {
        // The deadline is absolute: at scaledTime 10, a wait of 2 seconds ends once scaledTime
        // reaches 12.
        s->until = s->scheduler->Time().scaledTime + seconds;
    } else if (kind == WaitKind::Real) {
        s->until = s->scheduler->Time().realTime + seconds;
    }
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        // Rethrowing gives access to the exception; returning normally then takes the coroutine to
        // its final suspend point.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Scheduler::~Scheduler() {
    StopAll();
}

RoutineHandle Scheduler::Start(Routine routine, const std::shared_ptr<Component>& owner) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    if (!state->handle) {
        return {};
    }
    state->scheduler = this;
    state->ownerKey = owner.get();
    // Must be set before Run, because await_suspend reads the state from the promise during the
    // first step.
    state->handle.promise().state = state.get();
    routines.push_back(state);
    Run(state);
    return RoutineHandle(state);
}

void Scheduler::Run(const std::shared_ptr<RoutineState>& state) {
    state->kind = WaitKind::None;
    state->condition = nullptr;
    // While this is set, Stop only flags the routine, since an executing frame must not be
    // destroyed; the check below finishes it once the step suspends.
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->handle.done() || state->stopRequested) {
        Finish(*state);
    }
}

void Scheduler::Finish(RoutineState& state) {
    if (state.finished) {
        return;
    }
    // Set before the frame is destroyed, so a destructor that stops this same routine returns
    // early and the frame is destroyed once.
    state.finished = true;
    state.condition = nullptr;
    auto handle = state.handle;
    state.handle = nullptr;
    if (handle) {
        handle.destroy();  // may run destructors that start or stop other routines
    }
}

void Scheduler::Stop(const RoutineHandle& handle) {
    auto state = handle.State().lock();
    if (!state || state->finished) {
        return;
    }
    state->stopRequested = true;
    if (!state->running) {
        Finish(*state);
    }
}

void Scheduler::StopAllOf(const Component* owner) {
    if (!owner) {
        return;
    }
    // Indexing survives growth of the list when a destructor run by Stop starts a routine; an
    // iterator could be invalidated.
    for (std::size_t i = 0; i < routines.size(); ++i) {
        auto state = routines[i];
        if (state->ownerKey == owner && !state->finished) {
            Stop(RoutineHandle(state));
        }
    }
}

void Scheduler::StopAll() {
    for (std::size_t i = 0; i < routines.size(); ++i) {
        auto state = routines[i];
        Stop(RoutineHandle(state));
    }
    Compact();
}

bool Scheduler::Ready(const RoutineState& s, bool endOfFrame) const {
    if (s.finished || s.running) {
        return false;
    }
    // Tested before the frame check, so an end-of-frame wait can end in the frame it began.
    if (endOfFrame) {
        return s.kind == WaitKind::EndOfFrame;
    }
    if (time.frame <= s.sinceFrame) {
        return false;  // a wait begun in this frame ends in a later one
    }
    switch (s.kind) {
        case WaitKind::Scaled:
            return time.scaledTime >= s.until;
        case WaitKind::Real:
            return time.realTime >= s.until;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Condition:
            return !s.condition || s.condition();
        case WaitKind::EndOfFrame:
        case WaitKind::None:
            return false;
    }
    return false;
}

void Scheduler::Resume(bool endOfFrame) {
    // Holds back Compact, in nested passes too, as erasing entries would shift the indexes this
    // loop uses.
    ++resumeDepth;
    // Routines started while resuming have already run their first step.
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count && i < routines.size(); ++i) {
        auto state = routines[i];
        if (Ready(*state, endOfFrame)) {
            Run(state);
        }
    }
    --resumeDepth;
    if (resumeDepth == 0) {
        Compact();
    }
}

void Scheduler::Compact() {
    if (resumeDepth > 0) {
        return;
    }
    routines.erase(
        std::remove_if(routines.begin(), routines.end(), [](const auto& s) { return s->finished; }),
        routines.end());
}

std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(routines.begin(), routines.end(),
                                                  [](const auto& s) { return !s->finished; }));
}
