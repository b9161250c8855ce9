/*
 * Translates between layer names and indices through one small table, in which a name's position
 * is its index.
 */
#include "platform/physics/Layers.h"

#include <array>

#include "platform/engine/SceneObject.h"

namespace {
// kDefault is 0, so "Default" must stay first; moving any other name changes the index that
// objects are compared against.
constexpr std::array<std::string_view, 4> kNames{"Default", "Ball", "Field", "GoalKeeper"};
}  // namespace

namespace Layers {

int Index(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view Name(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kNames.size()) {
        return {};
    }
    return kNames[static_cast<std::size_t>(index)];
}

bool Is(const SceneObject& object, std::string_view name) {
    const int index = Index(name);
    return index >= 0 && object.Layer() == index;
}

}  // namespace Layers
