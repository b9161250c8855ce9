/*
 * Connects a component to its owner's engine for enabling, routines and named operations, and
 * works out which reference holders are members of which component. While a ComponentConstruction
 * is the innermost on its thread, holders that enrol are collected in it. Claim then compares
 * their addresses with the component's storage and lists those inside it in the component's
 * references; Withdraw takes a holder out of either list again.
 */
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

// The copy starts unattached and with no references, because those point at members of the
// original. The base is built fresh, so the copy does not share the original's ownership.
Component::Component(const Component& other)
    : std::enable_shared_from_this<Component>(),
      enabled(other.enabled),
      operations(other.operations) {}

SceneObject& Component::Object() const {
    assert(owner && "component is not attached to an object");
    return *owner;
}

Engine& Component::GetEngine() const {
    return Object().GetEngine();
}

std::string Component::TypeName() const {
    return DemangledTypeName(typeid(*this));
}

std::string DemangledTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // The namespace is cut before the "<", so that "::" inside the arguments is left alone:
    // "app::Box<core::Item>" becomes "Box<core::Item>".
    if (auto angle = name.find('<'); angle != std::string::npos) {
        auto colon = name.rfind("::", angle);
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (owner) {
        owner->GetEngine().OnEnabledChanged(*this);
    }
}

// An empty handle means nothing was started: the component is destroyed, detached or inactive. It
// must be owned by a shared_ptr, as the scheduler is given one.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed || !owner) {
        return {};
    }
    // Allowed from OnCreate on: the component is about to be activated.
    if (!activated && !(enabled && owner->ActiveInHierarchy())) {
        Log::Warning("a routine cannot start on the inactive component " + TypeName() + " of " +
                     owner->Name());
        return {};
    }
    return GetEngine().Routines().Start(std::move(routine), shared_from_this());
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (owner) {
        GetEngine().Routines().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    if (owner) {
        GetEngine().Routines().StopAllOf(this);
    }
}

namespace {
// Parameters are taken by value so that they live in the coroutine's frame through the wait;
// references would dangle.
Routine DelayedCall(double seconds, std::function<void()> action) {
    co_await WaitSeconds{seconds};
    action();
}
}  // namespace

RoutineHandle Component::CallLater(double seconds, std::function<void()> action) {
    return StartRoutine(DelayedCall(seconds, std::move(action)));
}

bool Component::AnswersOperation(std::string_view operation) const {
    for (auto& [name, fn] : operations) {
        if (name == operation) {
            return true;
        }
    }
    return false;
}

void Component::HandleMessage(std::string_view operation, const std::string& text) {
    for (auto& [name, fn] : operations) {
        if (name == operation) {
            // A copy is called, so the function survives if the call changes the list of
            // operations.
            auto call = fn;
            call(*this, text);
            return;
        }
    }
}

// ---- reference holders ----

namespace {
thread_local ComponentConstruction* constructing = nullptr;
}  // namespace

void ReferenceHolder::Enrol() {
    if (constructing) {
        constructing->enrolled.push_back(this);
        pending = true;
    }
}

void ReferenceHolder::Withdraw() {
    auto drop = [this](std::vector<ReferenceHolder*>& list) {
        // Members go in reverse order of construction: search from the back.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (*it == this) {
                // A reverse iterator's base lies one past its element, so the step forward is
                // needed to erase the right one.
                list.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    };
    if (enrolledWith) {
        drop(enrolledWith->references);
        enrolledWith = nullptr;
    }
    // With nested constructions the holder may be in an outer list, so the search goes outwards
    // until it is found.
    for (auto* c = constructing; pending && c; c = c->outer) {
        if (drop(c->enrolled)) {
            pending = false;
        }
    }
    pending = false;
}

// Constructions nest like a stack: one begun inside another collects alone until Release restores
// the outer one.
ComponentConstruction::ComponentConstruction() : outer(constructing) {
    constructing = this;
}

ComponentConstruction::~ComponentConstruction() {
    Release();
}

namespace {
// Where `holder` lies in `storage`, or -1 outside it.
std::ptrdiff_t OffsetIn(const ReferenceHolder* holder, const void* storage, std::size_t size) {
    const auto* begin = static_cast<const unsigned char*>(storage);
    const auto* at = reinterpret_cast<const unsigned char*>(holder);
    // std::less orders pointers into unrelated objects, which a plain < does not promise. For 64
    // bytes at address 1000, a holder at 1016 gives 16 and one at 1064 gives -1.
    std::less<const unsigned char*> before;
    if (before(at, begin) || !before(at, begin + size)) {
        return -1;
    }
    return at - begin;
}
}  // namespace

// Holders outside the storage, such as temporaries, are let go without a component.
void ComponentConstruction::Claim(Component& component, const void* storage, std::size_t size) {
    for (auto* holder : enrolled) {
        holder->pending = false;
        if (OffsetIn(holder, storage, size) >= 0) {
            holder->enrolledWith = &component;
            component.references.push_back(holder);
        }
    }
    enrolled.clear();
    Release();
}

// Sorts holders as Claim does, but returns their positions and ties them to no component.
std::vector<std::ptrdiff_t> ComponentConstruction::OffsetsWithin(const void* storage,
                                                                 std::size_t size) {
    std::vector<std::ptrdiff_t> offsets;
    for (auto* holder : enrolled) {
        holder->pending = false;
        if (auto offset = OffsetIn(holder, storage, size); offset >= 0) {
            offsets.push_back(offset);
        }
    }
    enrolled.clear();
    Release();
    return offsets;
}

void ComponentConstruction::Release() {
    // After Claim or OffsetsWithin this is no longer the innermost, so the destructor's second
    // call does nothing.
    if (constructing != this) {
        return;
    }
    for (auto* holder : enrolled) {
        holder->pending = false;
    }
    enrolled.clear();
    constructing = outer;
}
