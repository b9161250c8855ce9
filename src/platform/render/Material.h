// Materials and what draws with them: named texture, vector and number properties
// ("_MainTex" is the main texture), surfaces that draw a list of materials, and animators that
// play named triggers at a speed. These hold state; the renderer reads it.
//
//   auto material = std::make_shared<Material>("Overlay");
//   material->SetTexture("_MainTex", overlay);
//   object.Add<RenderedSurface>().materials = {material};
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

class Material {
public:
    explicit Material(std::string theName = {}) : name(std::move(theName)) {}

    void SetTexture(const std::string& property, TexturePtr texture);
    TexturePtr GetTexture(const std::string& property) const;
    void SetVector(const std::string& property, const glm::vec4& value);
    glm::vec4 GetVector(const std::string& property) const;
    void SetNumber(const std::string& property, float value);
    float GetNumber(const std::string& property, float fallback = 0) const;
    bool HasProperty(const std::string& property) const;

    // Kept apart from the named ones: the renderer asks for it of every surface every frame.
    const TexturePtr& MainTexture() const { return mainTexture; }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }

    std::string name;
    glm::vec4 colour{1.0f};

private:
    std::map<std::string, TexturePtr> textures;
    TexturePtr mainTexture;
    std::map<std::string, glm::vec4> vectors;
    std::map<std::string, float> numbers;
};

using MaterialPtr = std::shared_ptr<Material>;

// Where one material of a surface on a user-interface rectangle is drawn: the whole rectangle,
// or `side` times the rectangle's smaller side high and `aspect` times that wide, centred left
// to right, its top edge `top` of the height up from the bottom (a photo over a card's flag).
// Either way the picture keeps its own shape, cropped to fill the area.
struct SurfaceArea {
    float side = 0;  // 0: the whole rectangle
    float top = 1;
    float aspect = 1;  // width / height
    // x, y, width and height in a rectangle of `size` (its own units, origin bottom left).
    glm::vec4 In(glm::vec2 size) const;
};

// A mesh drawn with its materials, centred on its object and sized by the object's scale, each
// shape one unit across: a quad (a picture in the x-y plane, shown unlit as it is), or a lit
// solid for 3D content: a box, a sphere, a cylinder along y, a plane (a floor in x-z facing up)
// or a net (lines over the x-y square, `netColumns` x `netRows` cells). On a user-interface
// rectangle it draws every material with a texture, in order, each in its area.
class RenderedSurface final : public Component {
public:
    enum class Shape { Quad, Box, Sphere, Cylinder, Plane, Net };
    Shape shape = Shape::Quad;
    int netColumns = 20;
    int netRows = 10;
    std::vector<MaterialPtr> materials;
    // By material, on a user-interface rectangle; a material past the list fills the rectangle.
    std::vector<SurfaceArea> areas;
    bool visible = true;

    MaterialPtr FirstMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    SurfaceArea AreaOf(std::size_t material) const {
        return material < areas.size() ? areas[material] : SurfaceArea{};
    }
};

// Plays named animations: SetTrigger starts the state a trigger names; speed scales the pace.
class Animator final : public Component {
public:
    float speed = 1;
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(const std::string& trigger) const;
    // The trigger that started the current state, empty before the first.
    const std::string& CurrentState() const { return current; }
    // Scaled seconds the current state has played, times the speed.
    double StateTime() const { return stateTime; }
    std::size_t TriggerCount(const std::string& trigger) const;

protected:
    void OnFrame() override;

private:
    std::vector<std::string> pending;
    std::map<std::string, std::size_t> fired;
    std::string current;
    double stateTime = 0;
};
