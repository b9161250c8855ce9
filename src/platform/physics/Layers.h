// Named layers of scene objects: a fixed table from name to the index kept by
// SceneObject::Layer(). Physics and game code compare an object's layer against a name.
//
//   ball.SetLayer(Layers::Index("Ball"));
//   if (Layers::Is(other.Object(), "Field")) ...
#pragma once

#include <string_view>

class SceneObject;

namespace Layers {

constexpr int kDefault = 0;

// The index of a named layer, or -1 for a name the table does not have.
int Index(std::string_view name);
// The name of a layer index; empty for an index outside the table.
std::string_view Name(int index);
// Whether `object` is on the named layer (false for an unknown name).
bool Is(const SceneObject& object, std::string_view name);

}  // namespace Layers
