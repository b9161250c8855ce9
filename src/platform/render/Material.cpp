/*
 * Holds the property storage of a material, the placement of a picture in a rectangle and the
 * trigger queue of an animator. Setting a trigger only queues it; the frame update later takes it
 * and makes it the current state. Property lookups never insert: a missing name yields null, zeros
 * or the caller's fallback.
 */
#include "platform/render/Material.h"

#include <algorithm>

glm::vec4 SurfaceArea::In(glm::vec2 size) const {
    if (!(side > 0)) {
        return {0, 0, size.x, size.y};
    }
    // For a 200 x 100 size with side 0.5, aspect 2 and top 0.8, high is 50, wide 100, and the
    // result {50, 30, 100, 50}.
    const float high = std::min(size.x, size.y) * side;
    const float wide = high * aspect;
    return {(size.x - wide) / 2, size.y * top - high, wide, high};
}

void Material::SetTexture(const std::string& property, TexturePtr texture) {
    // Copied before the move below, so the cached pointer and the map entry stay the same texture.
    if (property == "_MainTex") {
        mainTexture = texture;
    }
    textures[property] = std::move(texture);
}

TexturePtr Material::GetTexture(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

void Material::SetVector(const std::string& property, const glm::vec4& value) {
    vectors[property] = value;
}

glm::vec4 Material::GetVector(const std::string& property) const {
    auto it = vectors.find(property);
    return it == vectors.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetNumber(const std::string& property, float value) {
    numbers[property] = value;
}

float Material::GetNumber(const std::string& property, float fallback) const {
    auto it = numbers.find(property);
    return it == numbers.end() ? fallback : it->second;
}

bool Material::HasProperty(const std::string& property) const {
    return textures.count(property) || vectors.count(property) || numbers.count(property);
}

void Animator::SetTrigger(const std::string& trigger) {
    // A trigger already waiting is not queued twice, but can be set again once taken.
    if (!IsTriggerSet(trigger)) {
        pending.push_back(trigger);
    }
}

void Animator::ResetTrigger(const std::string& trigger) {
    std::erase(pending, trigger);
}

bool Animator::IsTriggerSet(const std::string& trigger) const {
    return std::find(pending.begin(), pending.end(), trigger) != pending.end();
}

std::size_t Animator::TriggerCount(const std::string& trigger) const {
    auto it = fired.find(trigger);
    return it == fired.end() ? 0 : it->second;
}

void Animator::OnFrame() {
    // Triggers are taken once per frame, in the order they were set.
    if (!pending.empty()) {
        // One per frame: three queued triggers need three frames.
        current = pending.front();
        pending.erase(pending.begin());
        ++fired[current];
        stateTime = 0;
    }
    stateTime += GetEngine().Time().scaledDelta * speed;
}
