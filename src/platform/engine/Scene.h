// Scenes: named builder functions (the scene data) and the loaded scene they produce.
//
//   engine.Scenes().Register("StatsScene", BuildStatsScene);
//   engine.LoadScene("StatsScene");      // replaces the current scene at the next frame
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Engine;
class SceneObject;

struct Scene {
    std::string name;
    std::vector<std::shared_ptr<SceneObject>> roots;
};

// What a scene's builder function gets: objects made through it become roots of the new scene.
// Nothing is created or activated until the builder has returned.
class SceneBuilder {
public:
    SceneBuilder(Engine& theEngine, Scene& theScene) : engine(theEngine), scene(theScene) {}
    SceneObject& Object(std::string name);
    Engine& GetEngine() const { return engine; }
    const std::string& Name() const { return scene.name; }

private:
    Engine& engine;
    Scene& scene;
};

using SceneBuilderFunction = std::function<void(SceneBuilder&)>;

class SceneRegistry {
public:
    void Register(std::string name, SceneBuilderFunction builder);
    bool Has(const std::string& name) const { return builders.count(name) > 0; }
    const SceneBuilderFunction* Find(const std::string& name) const;
    // Every registered name, in order.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, SceneBuilderFunction> builders;
};
