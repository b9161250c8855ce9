#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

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
            auto call = fn;
            call(*this, text);
            return;
        }
    }
}
