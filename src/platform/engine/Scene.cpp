/*
 * Creates the root objects a scene's builder asks for and keeps builder functions by scene name;
 * registering a name again replaces its builder.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

SceneObject& SceneBuilder::Object(std::string name) {
    auto object = std::make_shared<SceneObject>(engine, std::move(name));
    object->scene = &scene;
    scene.roots.push_back(object);
    engine.TreeChanged();
    return *object;
}

void SceneRegistry::Register(std::string name, SceneBuilderFunction builder) {
    builders[std::move(name)] = std::move(builder);
}

const SceneBuilderFunction* SceneRegistry::Find(const std::string& name) const {
    auto it = builders.find(name);
    // The pointer leads into the map, so registering the same name again changes the function
    // behind it.
    return it == builders.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : builders) {
        names.push_back(entry.first);
    }
    return names;
}
